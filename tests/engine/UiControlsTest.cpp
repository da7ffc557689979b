// The text input and the dropdown, driven through the world's input and event system as a
// finger and a keyboard would.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/Input.h"
#include "engine/render/RenderComponents.h"
#include "engine/scene/Node.h"
#include "engine/text/Font.h"
#include "engine/text/TextLayout.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "support/TestWorld.h"
#include "support/Touches.h"

using namespace eng;
using testing_support::TestWorld;
using testing_support::WorldOptions;

namespace {

class UiControlsTest : public ::testing::Test {
 protected:
  UiControlsTest() : w(WorldOptions{.gameContent = false, .extraRoots = {}}) {
    w->input().SetScreenSize({540, 960});
    Node* n = w->CreateNode("Canvas");
    canvas = n->AddComponent<Canvas>();
    canvas->sortingOrder = 5;
    canvas->renderMode = CanvasRenderMode::ScreenSpaceOverlay;
    n->AddComponent<RectTransform>();
  }
  Node* MakeBox(const std::string& name, Vec2 pos, Vec2 size, Node* parent = nullptr) {
    Node* n = w->CreateNode(name, parent ? parent : canvas->node());
    auto* rt = n->AddComponent<RectTransform>();
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition(pos);
    n->AddComponent<Image>();
    return n;
  }
  Text* MakeText(const std::string& name, Node* parent, int fontSize = 40) {
    Node* n = w->CreateNode(name, parent);
    n->AddComponent<RectTransform>()->Stretch();
    auto* t = n->AddComponent<Text>();
    t->fontSize = fontSize;
    t->alignment = TextAnchor::MiddleLeft;
    t->raycastTarget = false;
    return t;
  }
  // An input of 600 x 100 canvas units at `pos` with its text and placeholder.
  InputField* MakeInput(const std::string& name, Vec2 pos, float width = 600) {
    Node* box = MakeBox(name, pos, {width, 100});
    Text* text = MakeText("Text", box);
    Text* hint = MakeText("Placeholder", box);
    hint->SetText("输入名字");
    auto* in = box->AddComponent<InputField>();
    in->textComponent = text;
    in->placeholder = hint;
    return in;
  }
  Vec2 Centre(Node* n) { return n->GetComponent<RectTransform>()->ScreenCenter(); }
  void Frame() { w->Frame(1.0f / 60); }
  void Tap(Vec2 p) { testing_support::Tap(*w, p); }
  void Type(const std::string& text) {
    w->input().SetTypedText(text);
    Frame();
    w->input().ClearKeys();
  }
  void Key(const std::string& name) {
    w->input().SetKeysDown({name});
    Frame();
    w->input().ClearKeys();
  }
  TestWorld w;
  Canvas* canvas = nullptr;
};

TEST_F(UiControlsTest, ATapFocusesTypingFillsAndEnterEndsTheEdit) {
  InputField* in = MakeInput("name", {0, 200});
  std::vector<std::string> changes, ends;
  int selects = 0;
  in->onSelect.AddListener([&] { ++selects; });
  in->onValueChanged.AddListener([&](const std::string& t) { changes.push_back(t); });
  in->onEndEdit.AddListener([&](const std::string& t) { ends.push_back(t); });

  Type("ignored");  // nothing has the focus yet
  EXPECT_EQ(in->text(), "");
  Tap(Centre(in->node()));
  EXPECT_TRUE(in->isFocused());
  EXPECT_EQ(InputField::Focused(*w), in);
  EXPECT_TRUE(w->device().keyboardVisible());
  EXPECT_EQ(selects, 1);

  Type("Ann");
  Type("小明");
  EXPECT_EQ(in->text(), "Ann小明");
  EXPECT_EQ(in->textComponent->text(), "Ann小明");
  EXPECT_EQ(changes, (std::vector<std::string>{"Ann", "Ann小明"}));
  EXPECT_FALSE(in->placeholder->node()->activeSelf());

  Key("Return");
  EXPECT_FALSE(in->isFocused());
  EXPECT_EQ(InputField::Focused(*w), nullptr);
  EXPECT_FALSE(w->device().keyboardVisible());
  EXPECT_EQ(ends, (std::vector<std::string>{"Ann小明"}));
  Type("more");  // no focus, no typing
  EXPECT_EQ(in->text(), "Ann小明");
}

TEST_F(UiControlsTest, BackspaceTakesWholeCodePointsAndTheLimitHolds) {
  InputField* in = MakeInput("name", {0, 0});
  in->characterLimit = 5;
  in->ActivateInputField();
  Type("a\tb\n名字😀xyz");  // control characters are dropped; five code points fit
  EXPECT_EQ(in->text(), "ab名字😀");
  for (const char* want : {"ab名字", "ab名", "ab", "a", "", ""}) {
    Key("Backspace");
    EXPECT_EQ(in->text(), want);
  }
  EXPECT_TRUE(in->placeholder->node()->activeSelf());
  in->SetText("一二三四五六七");
  EXPECT_EQ(in->text(), "一二三四五");
}

TEST_F(UiControlsTest, ATapElsewhereEndsTheEditAndAnotherInputTakesTheFocus) {
  InputField* a = MakeInput("a", {0, 300});
  InputField* b = MakeInput("b", {0, -300});
  int aEnds = 0;
  a->onEndEdit.AddListener([&](const std::string&) { ++aEnds; });
  Tap(Centre(a->node()));
  ASSERT_TRUE(a->isFocused());
  Tap(Centre(b->node()));
  EXPECT_FALSE(a->isFocused());
  EXPECT_TRUE(b->isFocused());
  EXPECT_EQ(aEnds, 1);
  Type("x");
  EXPECT_EQ(a->text(), "");
  EXPECT_EQ(b->text(), "x");
  Tap({10, 10});  // empty space
  EXPECT_EQ(InputField::Focused(*w), nullptr);
  EXPECT_FALSE(w->device().keyboardVisible());
  // Hiding the input ends its edit too.
  Tap(Centre(b->node()));
  b->node()->SetActive(false);
  EXPECT_EQ(InputField::Focused(*w), nullptr);
}

TEST_F(UiControlsTest, ALongLineScrollsToShowItsEndAndTheCaretBlinks) {
  InputField* in = MakeInput("name", {0, 0}, 300);
  in->ActivateInputField();
  EXPECT_TRUE(in->caretLit());
  std::string longText = "abcdefghijklmnopqrstuvwxyz0123456789";
  Type(longText);
  EXPECT_EQ(in->text(), longText);
  const std::string& shown = in->shownText();
  ASSERT_FALSE(shown.empty());
  EXPECT_LT(shown.size(), longText.size());
  EXPECT_EQ(longText.substr(longText.size() - shown.size()), shown);  // the end stays in view
  float width = w->Single<Fonts>().Default().MeasureWidth(shown, 40);
  EXPECT_LE(width, 300 - in->caretWidth);

  // The caret sits just after the last character, inside the text's rectangle.
  Node* caret = in->textComponent->node()->Find("Caret");
  ASSERT_NE(caret, nullptr);
  EXPECT_TRUE(caret->activeSelf());
  Vec2 c[4];
  caret->GetComponent<RectTransform>()->GetCanvasCorners(c);
  EXPECT_GT(c[0].x, -150 + width - 2);
  EXPECT_LT(c[2].x, 150 + 1);

  // Half a blink later it is dark; typing lights it again.
  for (int i = 0; i < 40; ++i) Frame();
  EXPECT_FALSE(in->caretLit());
  EXPECT_FALSE(caret->activeSelf());
  Type("!");
  EXPECT_TRUE(in->caretLit());
  in->DeactivateInputField();
  EXPECT_FALSE(caret->activeSelf());
}

TEST_F(UiControlsTest, AMultiLineInputWrapsAndKeepsItsLastLinesInView) {
  InputField* in = MakeInput("note", {0, 0}, 300);
  in->lineType = InputField::LineType::MultiLine;
  in->ActivateInputField();
  Type("一二三四五六");  // fits on one line
  EXPECT_EQ(in->shownText(), in->text());
  std::string many;
  for (int i = 0; i < 8; ++i) many += "春夏秋冬";
  Type(many);
  const std::string& shown = in->shownText();
  ASSERT_LT(shown.size(), in->text().size());
  EXPECT_EQ(in->text().substr(in->text().size() - shown.size()), shown);
  // What shows fits the rectangle's height (100 units) when wrapped at its width.
  TextLayoutSettings s;
  s.pixelSize = 40;
  s.width = 300;
  s.height = 100;
  s.wrap = true;
  TextLayoutResult laid;
  LayoutText(w->Single<Fonts>().Default(), shown, s, laid);
  EXPECT_GE(laid.lineStarts.size(), 2u);
  EXPECT_LE(laid.textHeight, 100.5f);
}

// ---- dropdown ----

struct DropdownFixture : UiControlsTest {
  Dropdown* MakeDropdown(Vec2 pos) {
    Node* box = MakeBox("lang", pos, {500, 100});
    Text* caption = MakeText("Label", box);
    auto* d = box->AddComponent<Dropdown>();
    d->captionText = caption;
    d->AddOptions({"中文", "English", "日本語"});
    d->onValueChanged.AddListener([this](int v) { changes.push_back(v); });
    return d;
  }
  std::vector<int> changes;
};

TEST_F(DropdownFixture, ATapOpensTheListOverEverythingAndATapOnAnOptionChoosesIt) {
  Dropdown* d = MakeDropdown({0, 300});
  EXPECT_EQ(d->value(), 0);
  EXPECT_EQ(d->captionText->text(), "中文");
  // A later screen above the dropdown's canvas, with a button where the list opens.
  Node* over = w->CreateNode("Over");
  auto* oc = over->AddComponent<Canvas>();
  oc->sortingOrder = 50;
  oc->renderMode = CanvasRenderMode::ScreenSpaceOverlay;
  over->AddComponent<RectTransform>();
  int overClicks = 0;
  Node* btn = MakeBox("btn", {0, 0}, {1080, 400}, over);
  btn->AddComponent<Button>()->onClick.AddListener([&] { ++overClicks; });
  btn->GetComponent<RectTransform>()->SetAnchoredPosition({0, -100});
  Tap(Centre(d->node()));
  ASSERT_TRUE(d->expanded());
  EXPECT_EQ(Dropdown::Expanded(*w), d);
  EXPECT_GT(d->list()->GetComponent<Canvas>()->sortingOrder, 50);
  ASSERT_NE(d->Item(2), nullptr);
  EXPECT_EQ(d->Item(3), nullptr);
  // Rows run down from the dropdown's lower edge.
  EXPECT_LT(Centre(d->Item(0)).y, Centre(d->node()).y);
  EXPECT_LT(Centre(d->Item(2)).y, Centre(d->Item(1)).y);

  Tap(Centre(d->Item(2)));
  EXPECT_FALSE(d->expanded());
  EXPECT_EQ(d->value(), 2);
  EXPECT_EQ(d->captionText->text(), "日本語");
  EXPECT_EQ(changes, std::vector<int>{2});
  EXPECT_EQ(overClicks, 0);  // the list, not the screen below it, took the tap
  Frame();                   // the closed list goes at the end of the frame
  EXPECT_EQ(w->FindActive("DropdownList"), nullptr);

  // The same option again tells nothing.
  Tap(Centre(d->node()));
  Tap(Centre(d->Item(2)));
  EXPECT_EQ(changes, std::vector<int>{2});
}

TEST_F(DropdownFixture, ATapOutsideClosesTheListAndReachesNothingBelow) {
  Dropdown* d = MakeDropdown({0, 300});
  int clicks = 0;
  Node* below = MakeBox("below", {0, -600}, {400, 200});
  below->AddComponent<Button>()->onClick.AddListener([&] { ++clicks; });
  Tap(Centre(d->node()));
  ASSERT_TRUE(d->expanded());
  Tap(Centre(below));
  EXPECT_FALSE(d->expanded());
  EXPECT_EQ(clicks, 0);
  EXPECT_TRUE(changes.empty());
  Tap(Centre(below));  // closed: the button works again
  EXPECT_EQ(clicks, 1);
  // A second tap on the dropdown closes its own list; hiding the dropdown closes it too.
  Tap(Centre(d->node()));
  Tap(Centre(d->node()));
  EXPECT_FALSE(d->expanded());
  Tap(Centre(d->node()));
  d->node()->SetActive(false);
  EXPECT_FALSE(d->expanded());
}

TEST_F(DropdownFixture, NearTheBottomTheListOpensUpwards) {
  Dropdown* d = MakeDropdown({0, -880});
  Tap(Centre(d->node()));
  ASSERT_TRUE(d->expanded());
  EXPECT_GT(Centre(d->Item(0)).y, Centre(d->node()).y);
}

// A list longer than the screen is cut to the room beside the dropdown, above the strip kept free
// at the bottom, opens with the chosen option in view and scrolls to the others.
TEST_F(DropdownFixture, AListLongerThanTheScreenIsCutAndScrolls) {
  Dropdown* d = MakeDropdown({0, 300});
  d->bottomInset = 150;
  d->ClearOptions();
  std::vector<std::string> many;
  for (int i = 0; i < 218; ++i) many.push_back("country " + std::to_string(i));
  d->AddOptions(many);
  d->SetValueWithoutNotify(150);
  Tap(Centre(d->node()));
  ASSERT_TRUE(d->expanded());
  Node* panel = d->list()->Find("Panel");
  ASSERT_NE(panel, nullptr);
  Vec2 c[4];
  panel->GetComponent<RectTransform>()->GetCanvasCorners(c);
  float scale = canvas->scaleFactor();
  EXPECT_GE(c[0].y, -canvas->size().y * 0.5f + 150 - 0.5f);          // above the kept strip
  Vec2 own[4];
  d->node()->GetComponent<RectTransform>()->GetCanvasCorners(own);
  EXPECT_LE(c[1].y, own[0].y + 0.5f);  // hanging from the dropdown's lower edge
  auto inView = [&](int i) {
    Vec2 p = Centre(d->Item(i));
    return p.y >= c[0].y * scale + w->input().screenSize().y * 0.5f &&
           p.y <= c[1].y * scale + w->input().screenSize().y * 0.5f;
  };
  auto firstInView = [&] {
    for (int i = 0; i < 218; ++i)
      if (inView(i)) return i;
    return -1;
  };
  EXPECT_TRUE(inView(150));
  EXPECT_FALSE(inView(0));
  EXPECT_FALSE(inView(217));
  int before = firstInView();
  // A drag up the screen brings later options into view; a tap on one chooses it.
  Vec2 from = Centre(panel), to = from + Vec2{0, 300};
  w->input().SetTouches({Touch{0, from, {}, TouchPhase::Began}});
  Frame();
  for (int i = 1; i <= 5; ++i) {
    w->input().SetTouches({Touch{0, from + (to - from) * (i / 5.0f), {}, TouchPhase::Moved}});
    Frame();
  }
  w->input().SetTouches({Touch{0, to, {}, TouchPhase::Ended}});
  Frame();
  w->input().ClearTouches();
  EXPECT_TRUE(d->expanded());  // a drag is no tap: the list stays open
  EXPECT_GT(firstInView(), before) << "the drag did not scroll the list";
  d->ScrollIntoView(210);
  ASSERT_TRUE(inView(210));
  Tap(Centre(d->Item(210)));
  EXPECT_FALSE(d->expanded());
  EXPECT_EQ(d->value(), 210);
}

TEST_F(DropdownFixture, ValuesClampAndClearingEmptiesTheCaption) {
  Dropdown* d = MakeDropdown({0, 0});
  d->SetValue(9);
  EXPECT_EQ(d->value(), 2);
  d->SetValueWithoutNotify(0);
  EXPECT_EQ(d->captionText->text(), "中文");
  EXPECT_EQ(changes, std::vector<int>{2});
  d->ClearOptions();
  EXPECT_EQ(d->value(), -1);
  EXPECT_EQ(d->captionText->text(), "");
  Tap(Centre(d->node()));
  EXPECT_FALSE(d->expanded());  // nothing to choose from
  d->AddOptions({"a"});
  EXPECT_EQ(d->value(), 0);
}

}  // namespace
