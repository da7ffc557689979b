// The country dialog, opened from the settings screen with [0] = that screen: the 218 flags in a
// scrolling grid, made once when the dialog is first created. A tap on a flag picks it (its
// highlight moves there); confirm stores it as the player's country (also on the leaderboard)
// and refreshes the settings screen; cancel keeps the confirmed one, which is highlighted again
// at the next opening.
#pragma once
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/core/BaseUI.h"

namespace eng {
class Button;
class Node;
class Template;
class Text;
}  // namespace eng

namespace Varnok {

class SettingMain;

class ModifyCountryUI : public BaseUI {
 public:
  static constexpr int kColumns = 4;

  ModifyCountryUI();
  void Fields(eng::FieldVisitor& v) override;
  void OnOpen(const eng::Params& param) override;
  // Picks the flag of the entry `entry` (its node named "flag (N)").
  void Pick(eng::Node* entry);
  void ClickConfirm();

  nlohmann::json Shown() const;
  int entryCount() const { return static_cast<int>(_entries.size()); }

  std::shared_ptr<const eng::Template> itemPrefab;
  eng::Button *bg = nullptr, *btnCancel = nullptr, *btnConfirm = nullptr;
  eng::Button* btnClose = nullptr;  // the round close face at the panel's top right
  eng::Node* content = nullptr;
  std::string chosen;
  eng::Node* chosenBg = nullptr;
  eng::Node* lastBg = nullptr;
  SettingMain* settingMain = nullptr;

 protected:
  void OnInit() override;

 private:
  // The caption under the grid: the picked country's name.
  void ShowPicked();
  // Scrolls the grid so that the chosen flag's row stands in the middle of the view (as near as
  // the grid's ends allow).
  void ScrollToChosen();
  // Whether the highlighted flag lies wholly inside the grid's view.
  bool HighlightInView() const;
  std::string _itemPrefabAddress;
  eng::Text* _picked = nullptr;
  std::vector<eng::Node*> _entries;  // flag N at N - 1
};

}  // namespace Varnok
