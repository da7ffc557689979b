// Every screen a player meets, in a started game, laid out at three screen shapes (9:16, a tall
// 9:21 phone and a 3:4 tablet) and read with the real font:
// - each text's ink (the glyphs the font draws, where the layout puts them) lies inside the
//   button or panel it belongs to: the nearest ancestor that is a control or a surface (a panel,
//   a button face, a card), or an earlier sibling surface that fills its parent;
// - no text's ink overlaps another text or a picture (an icon, a coin) of the same button or
//   panel, nor a control it does not belong to;
// - no two controls (buttons, switches, inputs, scroll views) overlap, but where one holds the
//   other or covers the whole screen;
// - every character is one the font draws, and none is a symbol glyph (▶ ▸ ▼ × ✓ …) standing
//   where a drawn icon belongs.
// Parts inside a scroll view count as far as its mask shows them. The glyph rules also run over
// every shipped template's texts and options as they stand in the files.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Utf8.h"
#include "engine/core/World.h"
#include "engine/assets/AssetCatalogue.h"
#include "engine/platform/Input.h"
#include "engine/render/RenderComponents.h"
#include "engine/scene/Template.h"
#include "engine/scene/Node.h"
#include "engine/text/Font.h"
#include "engine/text/TextLayout.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "game/core/BaseUI.h"
#include "game/core/UIMgr.h"
#include "game/screens/Notices.h"
#include "support/TestWorld.h"
#include "support/Touches.h"

using namespace Varnok;

namespace {

// Symbols that are icons drawn by a font: each has a painted picture in the skin.
bool IsIconGlyph(char32_t cp) {
  return (cp >= 0x2190 && cp <= 0x21FF) ||  // arrows
         (cp >= 0x25A0 && cp <= 0x25FF) ||  // geometric shapes: ▶ ▸ ▼ ● ■
         (cp >= 0x2600 && cp <= 0x27BF) ||  // symbols and dingbats: ✓ ✕ ★
         (cp >= 0x1F300 && cp <= 0x1FAFF);  // pictographs
}

// What is wrong with the characters of `text`, or "".
std::string GlyphFault(const eng::Font& font, const std::string& text) {
  // A lone "×" is a close button drawn by the font; in "3×3" it is the multiplication sign.
  if (text.find_first_not_of(" ") != std::string::npos &&
      text.substr(text.find_first_not_of(" "), text.find_last_not_of(" ") - text.find_first_not_of(" ") + 1) == "×")
    return "the symbol \"×\" stands in for a drawn close button";
  for (char32_t cp : eng::DecodeUtf8(text)) {
    if (cp == '\n' || cp == ' ') continue;
    std::string one;
    eng::AppendUtf8(one, cp);
    if (IsIconGlyph(cp)) return "the symbol \"" + one + "\" stands in for a drawn icon";
    if (!font.HasGlyph(cp)) return "the font has no \"" + one + "\"";
  }
  return "";
}

struct Box {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool Empty() const { return x1 <= x0 || y1 <= y0; }
};

Box Intersect(Box a, Box b) {
  return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

// Overlapping by more than `slack` units both ways.
bool Overlap(Box a, Box b, float slack = 2) {
  Box i = Intersect(a, b);
  return i.x1 - i.x0 > slack && i.y1 - i.y0 > slack;
}

bool Inside(Box inner, Box outer, float slack = 1) {
  return inner.x0 >= outer.x0 - slack && inner.y0 >= outer.y0 - slack && inner.x1 <= outer.x1 + slack &&
         inner.y1 <= outer.y1 + slack;
}

std::string Show(Box b) {
  auto n = [](float v) { return std::to_string(static_cast<int>(std::lround(v))); };
  return "[" + n(b.x0) + "," + n(b.y0) + " .. " + n(b.x1) + "," + n(b.y1) + "]";
}

Box AsBox(eng::Rect r) { return {r.x, r.y, r.x + r.width, r.y + r.height}; }

// `local`, a rectangle in the space of node `n`, as a box in the space of node `frame` (the
// canvas when `frame` is null): turned parts (the wheel's sectors) are judged in their own frame.
Box BoxIn(eng::Node* frame, eng::Node* n, eng::Rect local) {
  auto* rt = n->GetComponent<eng::RectTransform>();
  if (!rt) return {};
  eng::Mat4 m = rt->LocalToCanvasMatrix();
  if (auto* f = frame ? frame->GetComponent<eng::RectTransform>() : nullptr) m = f->LocalToCanvasMatrix().Inverse() * m;
  return AsBox(eng::TransformedBounds(local, m));
}

eng::Rect LocalRect(eng::Node* n) {
  auto* rt = n->GetComponent<eng::RectTransform>();
  return rt ? rt->rect() : eng::Rect{};
}

Box CanvasBox(eng::Node* n) { return BoxIn(nullptr, n, LocalRect(n)); }

// The rectangle of the glyphs a text draws, laid out as the renderer lays it out, in the text's
// own space; empty without ink.
eng::Rect InkRect(eng::Font& font, const eng::Text& t) {
  auto* rt = t.node()->GetComponent<eng::RectTransform>();
  if (!rt || t.text().empty()) return {};
  eng::Rect r = rt->rect();
  eng::TextLayoutSettings s;
  s.pixelSize = static_cast<float>(t.fontSize);
  s.width = r.width;
  s.height = r.height;
  s.wrap = true;
  int a = static_cast<int>(t.alignment);
  s.align = static_cast<eng::TextAlign>(a % 3);
  s.valign = static_cast<eng::TextVAlign>(a / 3);
  s.lineSpacing = t.lineSpacing;
  eng::TextLayoutResult laid;
  eng::LayoutText(font, t.text(), s, laid);
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  for (const eng::LaidGlyph& lg : laid.glyphs) {
    const eng::AtlasGlyph* g = font.Glyph(lg.cp, t.fontSize);
    if (!g || g->w == 0) continue;
    float left = r.x + lg.x + g->offsetX, top = r.y + r.height - (lg.y + g->offsetY);
    x0 = std::min(x0, left), x1 = std::max(x1, left + static_cast<float>(g->w));
    y1 = std::max(y1, top), y0 = std::min(y0, top - static_cast<float>(g->h));
  }
  if (x1 < x0) return {};
  return {x0, y0, x1 - x0, y1 - y0};
}

// Pictures a panel or a button is made of (what texts lie on), by sprite name.
bool IsSurfaceSprite(const std::string& s) {
  static const std::set<std::string> kSurfaces = {"ui_panel", "ui_dialog", "ui_button", "ui_band", "ui_track",
                                                  "ui_round", "dil_card", "dil_kspdann", "dil_zbanls", "sl_hdk1",
                                                  "sl_hdk2", "ui_ball"};
  return kSurfaces.count(s) > 0;
}

const eng::Image* ImageOf(eng::Node* n) {
  auto* img = n->GetComponent<eng::Image>();
  return img && img->enabled() && img->color.a > 0.02f ? img : nullptr;
}

bool IsSurface(eng::Node* n) {
  const eng::Image* img = ImageOf(n);
  if (!img) return false;
  return !img->sprite() || IsSurfaceSprite(img->sprite()->name);
}

// A picture drawn on a surface (an icon, a coin, a flag), which text must not cover.
bool IsPicture(eng::Node* n) {
  const eng::Image* img = ImageOf(n);
  if (img) return img->sprite() && !IsSurfaceSprite(img->sprite()->name);
  auto* raw = n->GetComponent<eng::RawImage>();
  return raw && raw->enabled();
}

// Pictures made to carry a text: the leaderboard's medals under the place.
bool CarriesText(eng::Node* n) {
  const eng::Image* img = ImageOf(n);
  static const std::set<std::string> kBadges = {"rank1", "rank2", "rank3"};
  return img && img->sprite() && kBadges.count(img->sprite()->name) > 0;
}

bool IsControl(eng::Node* n) {
  auto* s = n->GetComponent<eng::Selectable>();
  return s && s->enabled();
}

bool FillsParent(eng::Node* child, eng::Node* parent) {
  Box c = CanvasBox(child), p = CanvasBox(parent);
  return (c.x1 - c.x0) >= 0.85f * (p.x1 - p.x0) && (c.y1 - c.y0) >= 0.85f * (p.y1 - p.y0);
}

// The button or panel a node belongs to.
eng::Node* ContainerOf(eng::Node* n) {
  for (eng::Node* child = n, *p = n->parent(); p; child = p, p = p->parent()) {
    // An earlier sibling that fills the parent is the surface the later ones lie on.
    for (size_t i = 0; i < p->childCount() && p->GetChild(i) != child; ++i) {
      eng::Node* s = p->GetChild(i);
      if (s->activeInHierarchy() && IsSurface(s) && !IsControl(s) && FillsParent(s, p)) return s;
    }
    if (IsControl(p) || IsSurface(p) || p->GetComponent<eng::Canvas>()) return p;
  }
  return nullptr;
}

struct Piece {
  eng::Node* node;
  eng::Node* container;
  Box box;          // on the canvas, as far as a mask shows it
  eng::Rect local;  // what it draws, in its own space
  std::string path;
};

struct Sheet {
  std::vector<Piece> texts, pictures, controls;
  std::vector<std::string> findings;
};

void Collect(eng::Font& font, eng::Node* n, const std::string& path, Box clip, bool clipping, float screenArea,
             Sheet& sheet) {
  if (!n->activeInHierarchy()) return;
  std::string here = path + "/" + n->name();
  if (auto* mask = n->GetComponent<eng::RectMask>(); mask && mask->enabled()) {
    eng::Rect r = mask->CanvasRect();
    Box m{r.x, r.y, r.x + r.width, r.y + r.height};
    clip = clipping ? Intersect(clip, m) : m;
    clipping = true;
  }
  auto shown = [&](Box b) { return clipping ? Intersect(b, clip) : b; };
  if (auto* t = n->GetComponent<eng::Text>(); t && t->enabled() && !t->text().empty()) {
    if (std::string f = GlyphFault(font, t->text()); !f.empty()) sheet.findings.push_back(here + ": " + f);
    eng::Rect ink = InkRect(font, *t);
    Box box = BoxIn(nullptr, n, ink);
    // Text wholly clipped away by a list's mask is not seen; text partly clipped is judged whole.
    if (!box.Empty() && !shown(box).Empty())
      sheet.texts.push_back({n, ContainerOf(n), box, ink, here + " \"" + t->text() + "\""});
  }
  Box own = CanvasBox(n);
  bool wholeScreen = (own.x1 - own.x0) * (own.y1 - own.y0) >= screenArea * 0.95f;
  if (!own.Empty() && !wholeScreen && !shown(own).Empty()) {
    if (IsPicture(n) && !CarriesText(n)) sheet.pictures.push_back({n, ContainerOf(n), shown(own), LocalRect(n), here});
    if (IsControl(n) || n->GetComponent<eng::ScrollRect>()) sheet.controls.push_back({n, nullptr, shown(own), LocalRect(n), here});
  }
  for (size_t i = 0; i < n->childCount(); ++i) Collect(font, n->GetChild(i), here, clip, clipping, screenArea, sheet);
}

bool IsAncestor(eng::Node* a, eng::Node* b) {
  for (eng::Node* p = b->parent(); p; p = p->parent())
    if (p == a) return true;
  return false;
}

// The findings on one open screen as it is laid out now.
void Judge(eng::Font& font, eng::Node* screen, const std::string& where, float screenArea, std::vector<std::string>& out) {
  Sheet s;
  Collect(font, screen, where, {}, false, screenArea, s);
  for (auto& f : s.findings) out.push_back(f);
  // Two parts of one container are compared in the space of the text's parent, which turns with it.
  auto inFrame = [](const Piece& t, const Piece& p) {
    eng::Node* frame = t.node->parent();
    return Overlap(BoxIn(frame, t.node, t.local), BoxIn(frame, p.node, p.local));
  };
  for (const Piece& t : s.texts) {
    if (t.container && !Inside(BoxIn(t.container, t.node, t.local), AsBox(LocalRect(t.container))))
      out.push_back(t.path + " " + Show(t.box) + " leaves " + t.container->name() + " " + Show(CanvasBox(t.container)));
    for (const Piece& p : s.pictures)
      if (p.container == t.container && !IsAncestor(t.node, p.node) && inFrame(t, p))
        out.push_back(t.path + " " + Show(t.box) + " covers the picture " + p.path + " " + Show(p.box));
  }
  // A text lies on no control but its own (a title under a close button, a caption under a switch).
  for (const Piece& t : s.texts)
    for (const Piece& c : s.controls)
      if (!IsAncestor(c.node, t.node) && Overlap(t.box, c.box))
        out.push_back(t.path + " " + Show(t.box) + " lies under the control " + c.path + " " + Show(c.box));
  for (size_t i = 0; i < s.texts.size(); ++i)
    for (size_t k = i + 1; k < s.texts.size(); ++k)
      if (s.texts[i].container == s.texts[k].container && inFrame(s.texts[i], s.texts[k]))
        out.push_back(s.texts[i].path + " " + Show(s.texts[i].box) + " overlaps " + s.texts[k].path + " " +
                      Show(s.texts[k].box));
  for (size_t i = 0; i < s.controls.size(); ++i)
    for (size_t k = i + 1; k < s.controls.size(); ++k) {
      eng::Node *a = s.controls[i].node, *b = s.controls[k].node;
      if (IsAncestor(a, b) || IsAncestor(b, a)) continue;
      if (Overlap(s.controls[i].box, s.controls[k].box))
        out.push_back(s.controls[i].path + " " + Show(s.controls[i].box) + " overlaps " + s.controls[k].path + " " +
                      Show(s.controls[k].box));
    }
}

// 9:16, a tall 9:21 phone and a 3:4 tablet.
const eng::Vec2 kShapes[] = {{1080, 1920}, {1080, 2520}, {1440, 1920}};

class Layout : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(eng::Fonts::kDefaultPath)) GTEST_SKIP() << "no font at " << eng::Fonts::kDefaultPath;
    std::string error;
    font = eng::Font::Load(eng::Fonts::kDefaultPath, 0, error);
    ASSERT_TRUE(font) << error;
    testing_support::StartAtHome(*w);
  }

  // Every open screen, at each shape; `what` names the moment.
  void Check(const std::string& what) {
    for (eng::Vec2 shape : kShapes) {
      w->input().SetScreenSize(shape);
      std::string at = what + " @" + std::to_string(static_cast<int>(shape.x)) + "x" +
                       std::to_string(static_cast<int>(shape.y));
      for (const UIMgr::OpenEntry& open : UIMgr::Instance().OpenScreens()) {
        eng::Node* root = open.node;
        if (!root || !root->activeInHierarchy()) continue;
        const std::string& name = open.name;
        eng::RectTransform::LayoutTree(root);
        auto* canvas = root->GetComponent<eng::Canvas>();
        eng::Vec2 size = canvas ? canvas->size() : shape;
        Judge(*font, root, at + " " + name, size.x * size.y, findings);
      }
    }
    w->input().SetScreenSize(kShapes[0]);
  }

  void Run(float seconds) { testing_support::RunSeconds(*w, seconds); }

  // Presses a control of an open screen, as a tap would.
  void Press(const std::string& screen, const std::string& path) {
    BaseUI* ui = UIMgr::Instance().GetUI(screen);
    ASSERT_NE(ui, nullptr) << screen << " is not open";
    eng::Node* n = ui->node()->Find(path);
    ASSERT_NE(n, nullptr) << screen << "/" << path;
    auto* rt = n->GetComponent<eng::RectTransform>();
    ASSERT_NE(rt, nullptr) << screen << "/" << path;
    testing_support::Tap(*w, rt->ScreenCenter());
    Run(0.6f);
  }

  void TearDown() override {
    for (const std::string& f : findings) ADD_FAILURE() << f;
  }

  testing_support::TestWorld w;
  std::unique_ptr<eng::Font> font;
  std::vector<std::string> findings;
};

TEST_F(Layout, HomeAndItsDialogs) {
  Check("home");
  for (const char* button : {"btnSetting", "btnHelp", "btnRank", "btnMission", "btnRoulette"}) {
    Press(EnumsUI::PreviewUI, button);
    Run(1);
    Check(std::string("home, ") + button);
    for (const UIMgr::OpenEntry& open : UIMgr::Instance().OpenScreens())
      if (open.name != EnumsUI::PreviewUI && open.name != EnumsUI::TopUI && open.name != EnumsUI::MainUI)
        if (BaseUI* ui = UIMgr::Instance().GetUI(open.name)) ui->CloseSelf();
    Run(0.5f);
  }
}

TEST_F(Layout, TheShopWithEveryKindOfPriceAndCondition) {
  Press(EnumsUI::PreviewUI, "btnDress");
  Run(1);
  Check("shop");
  for (const char* slot : {"btnDresses/btnHead", "btnDresses/btnFace", "btnDresses/btnNeck", "btnDresses/btnSkin",
                           "btnDresses/btnWeapon"}) {
    Press("DressMain", slot);
    BaseUI* shop = UIMgr::Instance().GetUI("DressMain");
    ASSERT_NE(shop, nullptr);
    eng::Node* content = shop->node()->Find("list/Viewport/Content");
    ASSERT_NE(content, nullptr);
    eng::Node* viewport = shop->node()->Find("list/Viewport");
    for (size_t i = 0; i < content->childCount(); ++i) {
      if (!content->GetChild(i)->activeSelf()) continue;
      // The entry scrolled to the middle of the list, as a finger would bring it there.
      auto* crt = content->GetComponent<eng::RectTransform>();
      float dx = CanvasBox(viewport).x0 + CanvasBox(viewport).x1 - CanvasBox(content->GetChild(i)).x0 -
                 CanvasBox(content->GetChild(i)).x1;
      crt->SetAnchoredPosition(crt->anchoredPosition() + eng::Vec2{dx * 0.5f, 0});
      Press("DressMain", "list/Viewport/Content/" + std::to_string(i));
      Check(std::string("shop ") + slot + " entry " + std::to_string(i));
    }
  }
  Press("DressMain", "btnRole");
  Check("shop, characters");
}

TEST_F(Layout, PlayAndTheSummaries) {
  Press(EnumsUI::PreviewUI, "bg");
  Run(1);
  Check("level");
  Press(EnumsUI::MainUI, "btnPause");
  Check("pause");
  if (BaseUI* s = UIMgr::Instance().GetUI(EnumsUI::SettingMain)) s->CloseSelf();
  Run(0.5f);
  for (bool passed : {true, false}) {
    UIMgr::Instance().Open(EnumsUI::SummaryUI, {eng::Value(passed)});
    Run(0.6f);
    Check(passed ? "victory" : "defeat");
    if (BaseUI* s = UIMgr::Instance().GetUI(EnumsUI::SummaryUI)) s->CloseSelf();
    Run(0.2f);
  }
  UIMgr::Instance().Open(EnumsUI::Rewards, {eng::Value("dil_jb 1"), eng::Value(100), eng::Value("转盘奖励")});
  UIMgr::Instance().Open(EnumsUI::Notify, {eng::Value(Notify::kVideosOff)});
  Run(0.3f);
  Check("rewards and a notice");
}

TEST_F(Layout, EveryOtherScreenTemplate) {
  for (const char* name : {"ModifyNameUI", "ModifyCountryUI", "VerifyUI", "ControlsTestUI", "ListTestUI", "LoadUI"}) {
    BaseUI* ui = UIMgr::Instance().Open(name);
    ASSERT_NE(ui, nullptr) << name;
    Run(0.5f);
    Check(name);
    if (std::string(name) == "VerifyUI")
      for (const char* panel : {"normal", "wrongInfo", "ageLow"}) {
        for (const char* other : {"fill", "normal", "wrongInfo", "ageLow"})
          ui->node()->Find(other)->SetActive(std::string(other) == panel);
        Check(std::string("VerifyUI ") + panel);
      }
    ui->CloseSelf();
    Run(0.3f);
  }
}

// The glyph rules over every text and option of the shipped templates, shown or not.
TEST(LayoutGlyphs, EveryTemplateTextIsDrawnByTheFontWithoutSymbolIcons) {
  if (!std::filesystem::exists(eng::Fonts::kDefaultPath)) GTEST_SKIP() << "no font at " << eng::Fonts::kDefaultPath;
  std::string error;
  auto font = eng::Font::Load(eng::Fonts::kDefaultPath, 0, error);
  ASSERT_TRUE(font) << error;
  int texts = 0;
  std::function<void(const nlohmann::json&, const std::string&)> walk = [&](const nlohmann::json& n,
                                                                            const std::string& path) {
    std::string here = path + "/" + n.value("name", "?");
    for (const auto& c : n.value("components", nlohmann::json::array())) {
      std::vector<std::string> words;
      if (c.contains("text") && c["text"].is_string()) words.push_back(c["text"]);
      if (c.contains("options"))
        for (const auto& o : c["options"]) words.push_back(o.get<std::string>());
      for (const std::string& t : words) {
        ++texts;
        if (std::string f = GlyphFault(*font, t); !f.empty()) ADD_FAILURE() << here << " \"" << t << "\": " << f;
      }
    }
    for (const auto& ch : n.value("children", nlohmann::json::array())) walk(ch, here);
  };
  for (const auto& e : std::filesystem::directory_iterator(std::string(FERNLOCK_ASSET_DIR) + "/builtin/UI")) {
    if (e.path().extension() != ".json") continue;
    std::ifstream in(e.path());
    walk(nlohmann::json::parse(in), e.path().stem().string());
  }
  EXPECT_GT(texts, 300);
}

// The judge itself on a small hand-made tree: a caption above its button and under another one,
// a plus sign over a coin, two buttons on top of each other, and a symbol glyph.
TEST(LayoutJudge, FindsACaptionOutsideItsButtonACoveredPictureAndOverlappingButtons) {
  if (!std::filesystem::exists(eng::Fonts::kDefaultPath)) GTEST_SKIP() << "no font at " << eng::Fonts::kDefaultPath;
  std::string error;
  auto font = eng::Font::Load(eng::Fonts::kDefaultPath, 0, error);
  ASSERT_TRUE(font) << error;
  testing_support::TempDir content;
  content.Write("builtin/UI/Probe.json", R"({"name": "Probe", "components": [{"type": "Canvas"},
    {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1]}], "children": [
    {"name": "a", "components": [{"type": "RectTransform", "sizeDelta": [400, 120], "anchoredPosition": [0, 0]},
      {"type": "Image", "color": [0.2, 0.4, 0.6, 1]}, {"type": "Button"}], "children": [
      {"name": "up", "components": [{"type": "RectTransform", "sizeDelta": [300, 60], "anchoredPosition": [0, 80]},
        {"type": "Text", "text": "观看视频", "fontSize": 48}]}]},
    {"name": "b", "components": [{"type": "RectTransform", "sizeDelta": [400, 120], "anchoredPosition": [100, 50]},
      {"type": "Image", "color": [0.2, 0.4, 0.6, 1]}, {"type": "Button"}]},
    {"name": "plate", "components": [{"type": "RectTransform", "sizeDelta": [600, 200], "anchoredPosition": [0, -400]},
      {"type": "Image", "color": [0.2, 0.2, 0.2, 1]}], "children": [
      {"name": "coin", "components": [{"type": "RectTransform", "sizeDelta": [100, 100], "anchoredPosition": [-60, 0]},
        {"type": "RawImage", "color": [1, 1, 1, 1]}]},
      {"name": "amount", "components": [{"type": "RectTransform", "sizeDelta": [200, 100], "anchoredPosition": [80, 0]},
        {"type": "Text", "text": "+50 ▶", "fontSize": 80, "alignment": "MiddleLeft"}]}]}]})");
  testing_support::TestWorld w(testing_support::WorldOptions{.extraRoots = {content.path()}});
  auto tpl = w->resources().LoadTemplate("UI/Probe");
  ASSERT_TRUE(tpl);
  eng::Node* root = w->Instantiate(tpl.get(), w->CreateNode("holder"));
  w->input().SetScreenSize({1080, 1920});
  eng::RectTransform::LayoutTree(root);
  std::vector<std::string> out;
  Judge(*font, root, "Probe", 1080 * 1920, out);
  auto has = [&](const std::string& a, const std::string& b) {
    return std::any_of(out.begin(), out.end(), [&](const std::string& f) {
      return f.find(a) != std::string::npos && f.find(b) != std::string::npos;
    });
  };
  EXPECT_TRUE(has("Probe/a/up", "leaves a")) << ::testing::PrintToString(out);
  EXPECT_TRUE(has("Probe/plate/amount", "covers the picture Probe/Probe/plate/coin")) << ::testing::PrintToString(out);
  EXPECT_TRUE(has("Probe/a ", "overlaps Probe/Probe/b")) << ::testing::PrintToString(out);
  EXPECT_TRUE(has("Probe/plate/amount", "\"▶\" stands in")) << ::testing::PrintToString(out);
  EXPECT_TRUE(has("Probe/a/up", "lies under the control Probe/Probe/b")) << ::testing::PrintToString(out);
  EXPECT_EQ(out.size(), 5u) << ::testing::PrintToString(out);
}

}  // namespace
