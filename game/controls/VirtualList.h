// A vertical scrolling list that shows any number of elements with only as many row objects as
// fit in its view plus one. Rows scrolled out at one edge move to the other edge and are bound to
// the next element, so a hundred-row leaderboard costs a handful of rows and a scroll event only
// rebinds rows through the owner's renderer callback: scrolling makes no rows.
//
// The list sits on the node of a scroll view (eng::ScrollRect) whose content is at
// "Viewport/Content", anchored to the viewport's top. Rows are laid out from the content's top
// edge downward, one template height each; the content's anchored position grows as the list
// scrolls on toward its end. The anchor `_lastItemPos` only ever moves by whole row heights.
#pragma once
#include <any>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Math.h"
#include "engine/scene/Component.h"

namespace eng {
class RectTransform;
class ScrollRect;
class Template;
}  // namespace eng

namespace Varnok {

class VirtualList;

// One element of the list with its position in the data, from 0.
struct VirtualListItemData {
  VirtualListItemData(std::any c, int i) : content(std::move(c)), index(i) {}
  std::any content;
  int index = 0;
  // The element as the type the list was built from; a wrong type throws std::bad_any_cast.
  template <class T>
  const T& Get() const {
    return std::any_cast<const T&>(content);
  }
};

// The component on every row object.
class VirtualListItem : public eng::Component {
 public:
  void Awake() override;
  // Takes the owning list and reads its size from its own rectangle.
  void Init(VirtualList* list);
  // Places the row for its creation position in a content of `contentSizeY`.
  void SetIndex(int rowIndex, int colIndex, float contentSizeY, int virtualRow);
  // Moves the row up (AddPos) or down (SubPos) by `scale` row heights.
  void AddPos(float scale);
  void SubPos(float scale);
  void BindData(VirtualListItemData* data) { Data = data; }
  float GetHeight() const;

  eng::Vec2 pos() const;
  void SetPos(eng::Vec2 p);

  VirtualList* _curList = nullptr;
  eng::RectTransform* curRectTransform = nullptr;
  float SizeY = 0, SizeX = 0;
  int RowIndex = 0, ColIndex = 1;
  VirtualListItemData* Data = nullptr;  // the element shown; points into the list's DataList
};

class VirtualList : public eng::Component {
 public:
  using ItemRenderer = std::function<void(int position, VirtualListItem* row)>;

  void Fields(eng::FieldVisitor& v) override;
  void Awake() override;
  void OnDestroy() override;

  // Rebuilds the list for `dataList`: the rows it needs, each bound to its element in order.
  template <class T>
  void GenList(const std::vector<T>& dataList) {
    ClearList();
    InitData(dataList);
    Build();
  }
  // Appends one element record per element, in order.
  template <class T>
  void InitData(const std::vector<T>& dataList) {
    DataList.reserve(DataList.size() + dataList.size());
    for (const T& e : dataList) DataList.emplace_back(std::any(e), static_cast<int>(DataList.size()));
  }
  // Binds DataList[position] to the row and lets the owner fill it.
  void UpdateItem(VirtualListItem* row, int position);
  // The scroll view's value-changed handler.
  void OnScroll(eng::Vec2 value);
  // Empties the data, destroys the rows and puts the content back at the top.
  void ClearList();
  // The recycling steps; the row passed in only supplies the row height.
  void CalculatePosistion(VirtualListItem* row);
  bool MovePos(eng::Vec2 delta, VirtualListItem* row);
  void AdjustOverflow(VirtualListItem* row);

  eng::RectTransform* Content = nullptr;
  eng::ScrollRect* scrollRect = nullptr;
  std::shared_ptr<const eng::Template> ListItemPrefab;
  std::vector<VirtualListItemData> DataList;
  std::list<VirtualListItem*> virtualListItems;  // top to bottom
  ItemRenderer itemRenderer;
  int CanViewNum = 0;
  int VirtualRow = 0;
  eng::Vec2 _curPos{};
  eng::Vec2 _lastItemPos{};
  bool isDown = false, isUp = false;

  // Rows rebound by the latest scroll event, and the most any one event rebound (for tests and
  // the runner's snapshot).
  int recycledLast() const { return _recycledLast; }
  int recycledMost() const { return _recycledMost; }

 private:
  int _recycledLast = 0, _recycledMost = 0;
  void Build();
  // A parked row from an earlier build, or a new one from the template.
  VirtualListItem* TakeRow();
  std::vector<VirtualListItem*> _spareRows;  // rows of earlier builds, inactive under the content
  float TemplateHeight() const;
  std::string _prefabAddress;  // "ListItemPrefab" in a template: a UI template's address
};

}  // namespace Varnok
