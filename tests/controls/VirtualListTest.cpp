// The recycling list: how many rows it makes, which element each row shows as the content moves,
// and that every slot of the view is covered by the right element wherever the list stands.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Random.h"
#include "engine/platform/Input.h"
#include "engine/render/RenderComponents.h"
#include "engine/scene/Node.h"
#include "engine/scene/Template.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "game/controls/VirtualList.h"
#include "support/TestWorld.h"

using namespace eng;
using Varnok::VirtualList;
using Varnok::VirtualListItem;
using testing_support::TestWorld;
using testing_support::WorldOptions;

namespace {

constexpr float kRow = 150;

class VirtualListTest : public ::testing::Test {
 protected:
  VirtualListTest() : w(WorldOptions{.gameContent = false, .extraRoots = {}}) {
    w->input().SetScreenSize({1080, 1920});
    Node* cn = w->CreateNode("C");
    auto* c = cn->AddComponent<Canvas>();
    c->renderMode = CanvasRenderMode::ScreenSpaceOverlay;
    cn->AddComponent<RectTransform>();
    row = Template::FromJson(nlohmann::json::parse(R"({"name": "row", "components": [
        {"type": "RectTransform", "sizeDelta": [600, 150]}, {"type": "Image"}],
        "children": [{"name": "label", "components": [{"type": "RectTransform"}, {"type": "Text"}]}]})"),
                             "row", "test", nullptr);
    // The scroll view: a viewport with a mask and a content anchored to its top.
    Node* sv = w->CreateNode("list", cn);
    view = sv->AddComponent<RectTransform>();
    view->SetSizeDelta({600, viewH});
    Node* vp = w->CreateNode("Viewport", sv);
    vp->AddComponent<RectTransform>()->Stretch();
    vp->AddComponent<RectMask>();
    Node* ct = w->CreateNode("Content", vp);
    auto* crt = ct->AddComponent<RectTransform>();
    crt->SetAnchorMin({0, 1});
    crt->SetAnchorMax({1, 1});
    crt->SetPivot({0.5f, 1});
    crt->SetSizeDelta({0, 0});
    scroll = sv->AddComponent<ScrollRect>();
    list = sv->AddComponent<VirtualList>();
    list->ListItemPrefab = row;
    list->itemRenderer = [this](int position, VirtualListItem* r) {
      bound.push_back(position);
      r->node()->Find("label")->GetComponent<Text>()->SetText("Element " + std::to_string(position));
    };
    w->Frame(1.0f / 60);
  }

  std::vector<int> Elements(int n) {
    std::vector<int> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) v[static_cast<size_t>(i)] = i * 10;
    return v;
  }
  // The element positions the rows show, top to bottom.
  std::vector<int> Shown() const {
    std::vector<int> out;
    for (VirtualListItem* r : list->virtualListItems) out.push_back(r->Data->index);
    return out;
  }
  // Moves the content to `y` in one scroll event.
  void ScrollTo(float y) {
    list->Content->SetAnchoredPosition({0, y});
    list->OnScroll(scroll->normalizedPosition());
  }
  // Every row slot that the view shows at least partly has a row bound to that element, placed
  // at that slot.
  void ExpectViewCovered(float y) {
    int first = std::max(0, static_cast<int>(y / kRow));
    int last = std::min(static_cast<int>(list->DataList.size()) - 1, static_cast<int>((y + viewH - 0.01f) / kRow));
    float contentH = kRow * static_cast<float>(list->DataList.size());
    for (int slot = first; slot <= last; ++slot) {
      auto it = std::find_if(list->virtualListItems.begin(), list->virtualListItems.end(),
                             [&](VirtualListItem* r) { return r->Data->index == slot; });
      ASSERT_NE(it, list->virtualListItems.end()) << "element " << slot << " not shown at " << y;
      EXPECT_NEAR((*it)->pos().y, contentH / 2 - (slot + 0.5f) * kRow, 1e-2) << "element " << slot;
    }
  }

  void SetViewHeight(float h) {
    viewH = h;
    view->SetSizeDelta({600, h});
  }
  float End() const { return kRow * static_cast<float>(list->DataList.size()) - viewH; }

  TestWorld w;
  float viewH = 7 * kRow;
  RectTransform* view = nullptr;
  std::shared_ptr<Template> row;
  ScrollRect* scroll = nullptr;
  VirtualList* list = nullptr;
  std::vector<int> bound;
};

TEST_F(VirtualListTest, AHundredElementsInASevenRowViewMakeEightRowsAndReachElement99) {
  list->GenList(Elements(100));
  EXPECT_EQ(list->CanViewNum, 7);
  EXPECT_EQ(list->VirtualRow, 8);
  EXPECT_EQ(list->Content->node()->childCount(), 8u);
  EXPECT_NEAR(list->Content->rect().height, 100 * kRow, 1e-3);
  EXPECT_EQ(Shown(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(list->DataList[42].Get<int>(), 420);
  EXPECT_EQ(list->virtualListItems.front()->node()->Find("label")->GetComponent<Text>()->text(), "Element 0");

  // Row by row to the end: element 99 is shown and nothing past it was ever bound.
  float end = End();
  for (float y = 0; y <= end; y += 37) {
    ScrollTo(y);
    ExpectViewCovered(y);
  }
  ScrollTo(end);
  EXPECT_EQ(list->virtualListItems.back()->Data->index, 99);
  ExpectViewCovered(end);
  EXPECT_LE(*std::max_element(bound.begin(), bound.end()), 99);
  EXPECT_EQ(list->Content->node()->childCount(), 8u);  // no row was made while scrolling

  // And back: never a position below 0.
  for (float y = end; y >= 0; y -= 41) {
    ScrollTo(y);
    ExpectViewCovered(y);
  }
  ScrollTo(0);
  EXPECT_EQ(Shown(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
  EXPECT_GE(*std::min_element(bound.begin(), bound.end()), 0);
}

TEST_F(VirtualListTest, FewerElementsThanTheViewHoldsMakeOneRowEachAndNeverRecycle) {
  list->GenList(Elements(3));
  EXPECT_EQ(list->VirtualRow, 3);
  bound.clear();
  for (float y : {0.0f, 200.0f, 500.0f, -300.0f, 0.0f}) ScrollTo(y);
  EXPECT_TRUE(bound.empty());
  EXPECT_EQ(Shown(), (std::vector<int>{0, 1, 2}));
  // A single element sits at the top like any first row.
  list->GenList(Elements(1));
  ASSERT_EQ(list->virtualListItems.size(), 1u);
  EXPECT_NEAR(list->virtualListItems.front()->pos().y, kRow / 2 - kRow / 2, 1e-3);
}

TEST_F(VirtualListTest, AFlingOfThreeRowsInOneEventMovesThreeRowsInOrder) {
  list->GenList(Elements(100));
  bound.clear();
  ScrollTo(3 * kRow + 20);
  // Rows 0, 1 and 2 went from the top to the bottom, bound to 8, 9 and 10 in that order.
  EXPECT_EQ(bound, (std::vector<int>{8, 9, 10}));
  EXPECT_EQ(Shown(), (std::vector<int>{3, 4, 5, 6, 7, 8, 9, 10}));
  EXPECT_NEAR(list->_lastItemPos.y, 3 * kRow, 1e-3);
  ExpectViewCovered(3 * kRow + 20);
}

// Also for a view that is not a whole number of rows high: it can show parts of one row more.
TEST_F(VirtualListTest, WhereverTheContentJumpsTheViewIsCovered) {
  for (float h : {7 * kRow, 7 * kRow + 40, 3 * kRow + 149}) {
  SetViewHeight(h);
  list->GenList(Elements(100));
  EXPECT_EQ(list->VirtualRow, static_cast<int>(std::ceil(h / kRow)) + 1);
  Random rng(11);
  float end = End();
  float y = 0;
  for (int i = 0; i < 400; ++i) {
    // Mostly small steps, now and then a long fling, sometimes past either end (elastic).
    float step = rng.Range(0, 10) < 8 ? rng.Range(-300.0f, 300.0f) : rng.Range(-4000.0f, 4000.0f);
    y = std::clamp(y + step, -200.0f, end + 200);
    ScrollTo(y);
    ExpectViewCovered(std::clamp(y, 0.0f, end));
    if (HasFatalFailure()) return;
  }
  }
}

TEST_F(VirtualListTest, ARebuildStartsAtTheTopWithFreshRows) {
  list->GenList(Elements(100));
  ScrollTo(2000);
  list->GenList(Elements(20));
  EXPECT_EQ(Shown(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
  EXPECT_NEAR(list->Content->anchoredPosition().y, 0, 1e-3);
  EXPECT_NEAR(list->_lastItemPos.y, 0, 1e-3);
  EXPECT_NEAR(list->Content->rect().height, 20 * kRow, 1e-3);
  w->Frame(1.0f / 60);
  EXPECT_EQ(list->Content->node()->childCount(), 8u);
}

TEST_F(VirtualListTest, ARebuildTakesBackTheRowsOfTheLastOne) {
  list->GenList(Elements(100));
  std::vector<Node*> first;
  for (VirtualListItem* row : list->virtualListItems) first.push_back(row->node());
  list->GenList(Elements(3));  // fewer rows: the others wait, parked
  EXPECT_EQ(Shown(), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(list->Content->node()->childCount(), 8u);
  list->GenList(Elements(50));
  std::vector<Node*> again;
  for (VirtualListItem* row : list->virtualListItems) again.push_back(row->node());
  std::sort(first.begin(), first.end());
  std::sort(again.begin(), again.end());
  EXPECT_EQ(again, first);  // the same eight row objects, none made
  EXPECT_EQ(Shown(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
}

}  // namespace
