/*
 * Draws the ad service's state as interface nodes: a full-screen ad, a banner strip and the
 * privacy dialog. The two Attach functions at the end add systems to the world, and these call a
 * Refresh that compares the service with the nodes and updates what differs. Nodes are built the
 * first time they are needed, then switched on and off instead of being destroyed. Control returns
 * through button listeners, which call Skip or AnswerPrivacyDialog; they leave the nodes alone,
 * and the next Refresh shows the result.
 */
#include "engine/ads/AdStandInView.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "engine/ads/AdService.h"
#include "engine/assets/AssetCatalogue.h"
#include "engine/core/World.h"
#include "engine/platform/Input.h"
#include "engine/render/RenderComponents.h"
#include "engine/scene/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/RectTransform.h"

namespace eng {

namespace {

constexpr int kAdSortingOrder = 30000;  // above every screen of the game

// Makes a root node that fills the screen. The ad layers take the default order, while the privacy
// dialog passes its own.
Node* MakeCanvas(World& w, const char* name, int order = kAdSortingOrder) {
  Node* n = w.CreateNode(name);
  auto* c = n->AddComponent<Canvas>();
  c->renderMode = CanvasRenderMode::ScreenSpaceOverlay;
  c->sortingOrder = order;
  n->AddComponent<RectTransform>()->Stretch();
  return n;
}

// Anchors are fractions of the parent, and size is added to the span between them: anchors {0,0}
// and {1,1} with size 0 cover the whole parent, as the dim layers do. Pass hit as true for a box
// that should stop presses from reaching what lies under it.
Node* MakeBox(World& w, Node* parent, const char* name, Vec2 anchorMin, Vec2 anchorMax, Vec2 size, Vec2 pos,
              Color color, bool hit) {
  Node* n = w.CreateNode(name, parent);
  auto* rt = n->AddComponent<RectTransform>();
  rt->SetAnchorMin(anchorMin);
  rt->SetAnchorMax(anchorMax);
  rt->SetSizeDelta(size);
  rt->SetAnchoredPosition(pos);
  auto* img = n->AddComponent<Image>();
  img->color = color;
  img->raycastTarget = hit;
  return n;
}

Text* MakeText(World& w, Node* parent, const char* name, int size, Vec2 box, Vec2 pos) {
  Node* n = w.CreateNode(name, parent);
  auto* rt = n->AddComponent<RectTransform>();
  rt->SetSizeDelta(box);
  rt->SetAnchoredPosition(pos);
  auto* t = n->AddComponent<Text>();
  t->fontSize = size;
  t->alignment = TextAnchor::MiddleCenter;
  // Captions lie on top of button faces, so they must let a press through to the face.
  t->raycastTarget = false;
  return t;
}

// A rectangle with rounded corners, drawn as a fan of triangles from its centre.
class RoundedBox : public Image {
 public:
  float radius = 24;
  // Vertex 0 is the centre, followed by 9 rim points for each of the 4 corners: 37 vertices and 36
  // triangles. The fan works because the shape is convex. Without a RectTransform the mesh stays
  // empty and the result is false.
  bool PopulateMesh(UiMesh& mesh) override {
    mesh.Clear();
    RectTransform* rt = rectTransform();
    if (!rt) return false;
    Rect r = rt->rect();
    // Held to half the shorter side so that the corner arcs can't overlap: a 520 x 100 box with
    // radius 50 gets half-round ends, and a square with half its size as radius becomes a circle.
    float rad = std::min({radius, r.width * 0.5f, r.height * 0.5f});
    constexpr int kSteps = 8;  // per corner
    Vec2 centre{r.x + r.width * 0.5f, r.y + r.height * 0.5f};
    mesh.AddVert(centre, color, {0.5f, 0.5f});
    // The order must follow the growing angle used below, a quarter turn per corner starting at
    // high x and high y; another order would make the rim cross itself.
    const Vec2 corners[4] = {{r.x + r.width - rad, r.y + r.height - rad},
                             {r.x + rad, r.y + r.height - rad},
                             {r.x + rad, r.y + rad},
                             {r.x + r.width - rad, r.y + rad}};
    for (int c = 0; c < 4; ++c)
      for (int i = 0; i <= kSteps; ++i) {
        // Corner c covers the quarter turn from c times 90 degrees: c = 1 with i = 4 gives 1.5
        // quarter turns, or 135 degrees. Both ends of each arc are included, so the straight sides
        // arise between one arc's last point and the next arc's first.
        float a = (static_cast<float>(c) + static_cast<float>(i) / kSteps) * 1.5707963f;
        mesh.AddVert({corners[c].x + std::cos(a) * rad, corners[c].y + std::sin(a) * rad}, color, {0.5f, 0.5f});
      }
    auto rim = static_cast<uint32_t>(mesh.vertices.size() - 1);
    // The last triangle goes back to vertex 1 to close the rim.
    for (uint32_t i = 1; i <= rim; ++i) mesh.AddTriangle(0, i, i == rim ? 1 : i + 1);
    return true;
  }
};

// Takes red, green and blue from the high to the low byte of a 24-bit number: 0xFFC93C gives 1.0,
// 201/255 = 0.788 and 60/255 = 0.235. Alpha is separate, and bits above the 24 are ignored.
Color Hex(uint32_t rgb, float alpha = 1) {
  return {static_cast<float>((rgb >> 16) & 0xFF) / 255.0f, static_cast<float>((rgb >> 8) & 0xFF) / 255.0f,
          static_cast<float>(rgb & 0xFF) / 255.0f, alpha};
}

Node* MakeRounded(World& w, Node* parent, const char* name, Vec2 size, Vec2 pos, Color color, float radius) {
  Node* n = w.CreateNode(name, parent);
  auto* rt = n->AddComponent<RectTransform>();
  rt->SetSizeDelta(size);
  rt->SetAnchoredPosition(pos);
  auto* box = n->AddComponent<RoundedBox>();
  box->color = color;
  box->radius = radius;
  return n;
}

// Draws what the stand-in service shows, in the game's palette: the banner strip (a small "广告"
// tag, one of the house advertisements the configuration names, and a button face), and the
// full-screen ad (the house advertisement large, its countdown, and a drawn close button).
struct View {
  // Build makes panel and banner together, so a null panel means that neither exists; Refresh
  // relies on this when it uses banner.
  Node* panel = nullptr;
  Text* seconds = nullptr;
  Text* kind = nullptr;
  Node* banner = nullptr;
  struct Ad {
    Text* title = nullptr;
    Text* line = nullptr;
    Image* picture = nullptr;
  } big, small;
  // Shared by the full-screen ad and the banner, and wrapped by Show rather than here.
  size_t next = 0;  // the house advertisement the next show takes
  bool wasShowing = false, bannerWasVisible = false;

  static Node* Tag(World& w, Node* parent, Vec2 pos, Vec2 anchor) {
    Node* tag = MakeRounded(w, parent, "tag", {96, 44}, pos, Hex(0x5A6270), 12);
    // Both anchors go to one point, which makes pos an offset from it and keeps the tag's size
    // fixed.
    auto* rt = tag->GetComponent<RectTransform>();
    rt->SetAnchorMin(anchor);
    rt->SetAnchorMax(anchor);
    Text* t = MakeText(w, tag, "label", 28, {96, 44}, {0, 0});
    t->SetText("广告");
    t->color = {1, 1, 1, 1};
    return tag;
  }

  static Image* Picture(World& w, Node* parent, float size, Vec2 pos) {
    Node* disc = MakeRounded(w, parent, "disc", {size, size}, pos, Hex(0xC0530A), size * 0.5f);
    Node* pic = w.CreateNode("picture", disc);
    // At 0.7 of the disc the square picture just fits inside the circle: for a disc of 300 it is
    // 210 wide, with a half diagonal of about 148.5 against a radius of 150.
    pic->AddComponent<RectTransform>()->SetSizeDelta({size * 0.7f, size * 0.7f});
    auto* img = pic->AddComponent<Image>();
    img->raycastTarget = false;
    img->preserveAspect = true;
    return img;
  }

  // A round red face with a white cross of two rounded bars: the ad's close button.
  static Node* CloseButton(World& w, Node* parent, float size) {
    // Half the size plus a gap of 40, measured from the parent's top right corner: a button of 110
    // sits at -95, -95.
    Node* face = MakeRounded(w, parent, "close", {size, size}, {-size * 0.5f - 40, -size * 0.5f - 40}, Hex(0xC7303A),
                             size * 0.5f);
    auto* rt = face->GetComponent<RectTransform>();
    rt->SetAnchorMin({1, 1});
    rt->SetAnchorMax({1, 1});
    for (float angle : {45.0f, -45.0f}) {
      Node* bar = MakeRounded(w, face, "bar", {size * 0.56f, size * 0.12f}, {0, 0}, {1, 1, 1, 1}, size * 0.06f);
      // The cross lies over the face, which carries the listener, so the bars must not catch the
      // press.
      bar->GetComponent<Image>()->raycastTarget = false;
      bar->SetLocalEulerAngles({0, 0, angle});
    }
    return face;
  }

  void Show(World& w, Ad& ad, const std::vector<HouseAd>& ads, size_t index) {
    // Handled first because the remainder below can't be taken with a size of 0. The disc is the
    // picture's parent, so switching it off hides both.
    if (ads.empty()) {
      ad.title->SetText("广告");
      ad.line->SetText("");
      ad.picture->node()->parent()->SetActive(false);
      return;
    }
    // The index keeps growing and wraps here: with three advertisements, index 4 takes the second
    // one.
    const HouseAd& h = ads[index % ads.size()];
    ad.title->SetText(h.title);
    ad.line->SetText(h.line);
    // This shared pointer keeps the sprite alive after the load handle is released.
    std::shared_ptr<Sprite> sprite;
    if (!h.picture.empty()) {
      LoadHandle handle;
      sprite = w.catalogue().LoadSprite(h.picture, handle);
      w.catalogue().Release(handle);
    }
    // Also switches the disc back on when an earlier advertisement had no picture. One whose
    // picture is unnamed or fails to load shows its text alone.
    ad.picture->node()->parent()->SetActive(sprite != nullptr);
    if (sprite) ad.picture->SetSprite(sprite);
  }

  // Runs once. Both layers are left switched off, and the Refresh that called it turns on what is
  // due in the same pass.
  void Build(World& w, AdService& ads) {
    const Color white{1, 1, 1, 1};
    panel = MakeCanvas(w, "AdStandIn");
    Node* dim = MakeBox(w, panel, "dim", {0, 0}, {1, 1}, {0, 0}, {0, 0}, {0.02f, 0.03f, 0.06f, 0.94f}, true);
    Node* card = MakeRounded(w, dim, "card", {860, 980}, {0, 40}, Hex(0x243447), 24);
    Tag(w, card, {78, -42}, {0, 1});
    big.picture = Picture(w, card, 300, {0, 200});
    big.title = MakeText(w, card, "title", 84, {800, 120}, {0, -20});
    big.title->color = Hex(0xFFC93C);
    big.line = MakeText(w, card, "line", 44, {780, 120}, {0, -130});
    big.line->color = Hex(0xE8EEF5);
    Node* pill = MakeRounded(w, card, "countdown", {520, 100}, {0, -350}, Hex(0x12857A), 50);
    seconds = MakeText(w, pill, "seconds", 48, {520, 100}, {0, 0});
    seconds->color = white;
    kind = MakeText(w, card, "kind", 36, {780, 60}, {0, -440});
    kind->color = Hex(0xC9D6E2);
    // The listener holds the service by reference, so the service must outlive this button.
    CloseButton(w, dim, 110)->AddComponent<Button>()->onClick.AddListener([&ads] { ads.Skip(); });
    panel->SetActive(false);

    banner = MakeCanvas(w, "AdStandInBanner");
    // Spans the parent's bottom edge at a height of 150; raising it by half of that puts its lower
    // side on the edge.
    Node* strip = MakeBox(w, banner, "strip", {0, 0}, {1, 0}, {0, 150}, {0, 75}, Hex(0xFFF7E0), true);
    MakeBox(w, strip, "rim", {0, 1}, {1, 1}, {0, 4}, {0, -2}, Hex(0xEEDD9E), false);
    Tag(w, strip, {66, 0}, {0, 0.5f});
    small.picture = Picture(w, strip, 96, {-360, 0});
    small.title = MakeText(w, strip, "title", 44, {520, 60}, {-40, 22});
    small.title->alignment = TextAnchor::MiddleLeft;
    small.title->color = Hex(0x1A1A1A);
    small.line = MakeText(w, strip, "line", 30, {520, 50}, {-40, -26});
    small.line->alignment = TextAnchor::MiddleLeft;
    small.line->color = Hex(0x4A4A4A);
    Node* go = MakeRounded(w, strip, "go", {190, 84}, {400, 0}, Hex(0x12857A), 42);
    Text* goText = MakeText(w, go, "label", 36, {190, 84}, {0, 0});
    goText->SetText("去看看");
    goText->color = white;
    banner->SetActive(false);
  }

  void Refresh(World& w, AdService& ads) {
    bool showing = ads.showing() != AdService::Showing::nothing;
    if (!panel) {
      // A world that never shows an ad gets no nodes at all.
      if (!showing && !ads.bannerVisible()) return;
      Build(w, ads);
    }
    const auto& house = ads.configuration().houseAds;
    // Each show takes the next house advertisement.
    if (showing && !wasShowing) Show(w, big, house, next++);
    if (ads.bannerVisible() && !bannerWasVisible) Show(w, small, house, next++);
    // Kept for the next call, so that an advertisement is picked when a show starts and not in
    // every frame it lasts.
    wasShowing = showing;
    bannerWasVisible = ads.bannerVisible();
    if (panel->activeSelf() != showing) panel->SetActive(showing);
    if (showing) {
      bool rewarded = ads.showing() == AdService::Showing::rewarded;
      // Rounded up, so 2.2 seconds left reads as 3 and 0.4 as 1, and the countdown doesn't sit on
      // 0 while the ad is still up.
      int left = static_cast<int>(std::ceil(ads.showingSecondsLeft()));
      std::string text = rewarded ? std::to_string(left) + " 秒后获得奖励" : std::to_string(left) + " 秒";
      // Written only when the second changes: a text laid out again costs a frame.
      if (seconds->text() != text) seconds->SetText(std::move(text));
      const char* what = rewarded ? "看完视频即可获得奖励" : "";
      if (kind->text() != what) kind->SetText(what);
    }
    if (banner->activeSelf() != ads.bannerVisible()) banner->SetActive(ads.bannerVisible());
  }
};

struct PrivacyDialog {
  Node* root = nullptr;

  Node* AddButton(World& w, Node* panel, const char* name, const char* caption, Vec2 size, Vec2 pos, Color fill,
                  Color ink, int fontSize, std::function<void()> onClick) {
    // A radius of half the height gives the button round ends, 65 for a height of 130.
    Node* b = MakeRounded(w, panel, name, size, pos, fill, size.y * 0.5f);
    Text* t = MakeText(w, b, "label", fontSize, size, {0, 0});
    t->SetText(caption);
    t->color = ink;
    b->AddComponent<Button>()->onClick.AddListener(std::move(onClick));
    return b;
  }

  void Build(World& w, AdService& ads) {
    root = MakeCanvas(w, kPrivacyDialogName, kPrivacyDialogOrder);
    // The dim layer takes every press, so nothing under the dialog reacts while it is up.
    MakeBox(w, root, "dim", {0, 0}, {1, 1}, {0, 0}, {0, 0}, {0.02f, 0.03f, 0.06f, 0.72f}, true);
    const Color white{1, 1, 1, 1};
    Node* panel = MakeRounded(w, root, "panel", {900, 1000}, {0, 0}, Hex(0x243447, 0.97f), 24);
    Text* title = MakeText(w, panel, "title", 72, {800, 120}, {0, 380});
    title->SetText("隐私保护提示");
    title->color = white;
    Text* body = MakeText(w, panel, "body", 44, {780, 420}, {0, 90});
    body->alignment = TextAnchor::UpperLeft;
    body->lineSpacing = 1.25f;
    body->color = Hex(0xE8EEF5);
    body->SetText(
        "欢迎来到 Fernlock！\n"
        "游戏中的广告由广告服务提供，它会读取设备信息来投放广告。"
        "请阅读并同意《用户协议》和《隐私政策》。\n"
        "不同意也能照常游戏，只是没有广告，也不能看视频领奖励。\n"
        "以后可在“设置”里更改。");
    Device& device = w.device();
    const AdsConfiguration& cfg = ads.configuration();
    // Copied into the listeners when the dialog is built, which happens once: the configuration
    // must be set before the dialog is first raised for its addresses to take effect.
    std::string agreement = cfg.userAgreementUrl, policy = cfg.privacyPolicyUrl;
    AddButton(w, panel, "agreement", "《用户协议》", {340, 90}, {-185, -200}, Hex(0x31465E), Hex(0xFFD27A), 42,
              [&device, agreement] { device.OpenURL(agreement); });
    AddButton(w, panel, "policy", "《隐私政策》", {340, 90}, {185, -200}, Hex(0x31465E), Hex(0xFFD27A), 42,
              [&device, policy] { device.OpenURL(policy); });
    // The answer lowers the service's dialog flag, and the next Refresh hides the nodes.
    AddButton(w, panel, "disagree", "不同意", {360, 130}, {-195, -390}, Hex(0x12857A), white, 54,
              [&ads] { ads.AnswerPrivacyDialog(false); });
    AddButton(w, panel, "agree", "同意", {360, 130}, {195, -390}, Hex(0xC4560A), white, 54,
              [&ads] { ads.AnswerPrivacyDialog(true); });
    root->SetActive(false);
  }

  void Refresh(World& w, AdService& ads) {
    bool up = ads.privacyDialogShowing();
    if (!root) {
      // Players who are never asked cost nothing here. Asking again later reuses the nodes already
      // built.
      if (!up) return;
      Build(w, ads);
    }
    if (root->activeSelf() != up) root->SetActive(up);
  }
};

}  // namespace

// Meant to be called once per world, as each call adds two more systems.
void AttachAdPrivacyDialog(World& world) {
  auto& dialog = world.Single<PrivacyDialog>();
  auto& ads = AdService::Of(world);
  // Refreshed before the frame's input and again before drawing, so that the dialog is drawn in
  // the frame the service raises it and takes the very next press.
  world.AddSystem(Phase::Input, [&dialog, &ads, &world](float) { dialog.Refresh(world, ads); });
  world.AddSystem(Phase::Render, [&dialog, &ads, &world](float) { dialog.Refresh(world, ads); });
}

// The view belongs to the world, not to this function, so the references the system captures stay
// valid after it returns.
void AttachAdStandInView(World& world) {
  auto& view = world.Single<View>();
  auto& ads = AdService::Of(world);
  world.AddSystem(Phase::Animators, [&view, &ads, &world](float) { view.Refresh(world, ads); });
}

}  // namespace eng
