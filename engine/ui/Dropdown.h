// A dropdown: a caption showing the chosen option; a tap opens the list of options over
// everything else on screen, a tap on an option chooses it and closes the list, a tap anywhere
// outside the list closes it without a change.
//
// The open list is a canvas of its own beside the dropdown's root canvas, with a sorting order
// above every screen, so neither other controls nor later screens cover it. Under the list lies
// a transparent blocker over the whole screen that takes the tap outside, so that tap closes the
// list and reaches nothing below. The list opens below the dropdown, or above it when there is
// no room below. A list longer than the room on either side is cut to the larger one and
// scrolls (drag or wheel), opening with the chosen option in view. The room leaves
// `bottomInset` canvas units free at the bottom of the screen (an ad banner's strip) and a
// small margin at the top. It is built when it opens and destroyed when it closes.
//
// onValueChanged tells the index of a newly chosen option (not when the same one is chosen
// again, nor for SetValueWithoutNotify).
#pragma once
#include <string>
#include <vector>

#include "engine/ui/Button.h"

namespace eng {

class ScrollRect;
class Text;

class Dropdown : public Selectable, public IPointerClickHandler {
 public:
  void Fields(FieldVisitor& v) override;
  void Awake() override;
  void OnDisable() override;
  void OnDestroy() override;
  void OnPointerClick(PointerEventData& e) override;

  const std::vector<std::string>& options() const { return options_; }
  void ClearOptions();
  void AddOptions(const std::vector<std::string>& more);
  // The chosen option's index (0 when there are options; -1 with none).
  int value() const { return value_; }
  // Chooses option `v` (clamped to the options), shows it and tells onValueChanged when it changed.
  void SetValue(int v);
  void SetValueWithoutNotify(int v);
  // Writes the chosen option into the caption (empty with no options).
  void RefreshShownValue();

  void Show();
  void Hide();
  bool expanded() const { return list_ != nullptr; }
  // While open: the list's root node and the row of option `i` (nullptr otherwise).
  Node* list() const { return list_; }
  Node* Item(int i) const;
  // While open: scrolls the list (when it scrolls) so that option `i` is in view.
  void ScrollIntoView(int i);
  // The dropdown whose list is open in this world, or nullptr.
  static Dropdown* Expanded(World& w);

  Text* captionText = nullptr;
  float itemHeight = 0;   // canvas units; 0: the dropdown's own height
  int itemFontSize = 0;   // 0: the caption's size
  Color listColor{0.141f, 0.204f, 0.278f, 1};  // the panel colour of the dialogs, opaque
  Color itemColor{1, 1, 1, 0.04f};
  Color chosenColor{0.071f, 0.522f, 0.478f, 1};
  Color textColor{1, 1, 1, 1};
  float bottomInset = 0;  // canvas units at the bottom of the screen the list keeps clear of
  std::string listSprite;  // the list's picture, nine-sliced and tinted by listColor; none: plain
  // The list's sorting order: above every screen.
  static constexpr int kListSortingOrder = 30000;

  UIEvent<int> onValueChanged;

 private:
  bool Assign(int v);
  std::vector<std::string> options_;
  int value_ = -1;
  Node* list_ = nullptr;
  std::vector<Node*> items_;
  ScrollRect* scroll_ = nullptr;  // the open list's scroll view, when it is cut
  float rowHeight_ = 0;
};

}  // namespace eng
