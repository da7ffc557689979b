#include "engine/ads/AdStandInView.h"

#include <cmath>
#include <string>

#include "engine/ads/AdService.h"
#include "engine/core/World.h"
#include "engine/render/RenderComponents.h"
#include "engine/scene/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/RectTransform.h"

namespace eng {

namespace {

constexpr int kAdSortingOrder = 30000;  // above every screen of the game

Node* MakeCanvas(World& w, const char* name) {
  Node* n = w.CreateNode(name);
  auto* c = n->AddComponent<Canvas>();
  c->renderMode = CanvasRenderMode::ScreenSpaceOverlay;
  c->sortingOrder = kAdSortingOrder;
  n->AddComponent<RectTransform>()->Stretch();
  return n;
}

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
  t->raycastTarget = false;
  return t;
}

struct View {
  Node* panel = nullptr;
  Text* seconds = nullptr;
  Text* kind = nullptr;
  Node* banner = nullptr;

  void Build(World& w, AdService& ads) {
    panel = MakeCanvas(w, "AdStandIn");
    Node* dim = MakeBox(w, panel, "dim", {0, 0}, {1, 1}, {0, 0}, {0, 0}, {0.02f, 0.02f, 0.04f, 0.94f}, true);
    kind = MakeText(w, dim, "kind", 72, {1000, 120}, {0, 200});
    kind->color = {0.8f, 0.85f, 0.9f, 1};
    seconds = MakeText(w, dim, "seconds", 220, {600, 260}, {0, -20});
    Node* close = MakeBox(w, dim, "close", {1, 1}, {1, 1}, {120, 120}, {-90, -90}, {0.3f, 0.3f, 0.35f, 1}, true);
    MakeText(w, close, "x", 72, {120, 120}, {0, 0})->SetText("×");
    close->AddComponent<Button>()->onClick.AddListener([&ads] { ads.Skip(); });
    panel->SetActive(false);

    banner = MakeCanvas(w, "AdStandInBanner");
    Node* strip = MakeBox(w, banner, "strip", {0, 0}, {1, 0}, {0, 150}, {0, 75}, {0.93f, 0.93f, 0.9f, 1}, true);
    Text* t = MakeText(w, strip, "label", 48, {1000, 150}, {0, 0});
    t->SetText("AD");
    t->color = {0.35f, 0.35f, 0.4f, 1};
    banner->SetActive(false);
  }

  void Refresh(World& w, AdService& ads) {
    bool showing = ads.showing() != AdService::Showing::nothing;
    if (!panel) {
      if (!showing && !ads.bannerVisible()) return;
      Build(w, ads);
    }
    if (panel->activeSelf() != showing) panel->SetActive(showing);
    if (showing) {
      kind->SetText(ads.showing() == AdService::Showing::rewarded ? "▶ VIDEO" : "AD");
      seconds->SetText(std::to_string(static_cast<int>(std::ceil(ads.showingSecondsLeft()))));
    }
    if (banner->activeSelf() != ads.bannerVisible()) banner->SetActive(ads.bannerVisible());
  }
};

}  // namespace

void AttachAdStandInView(World& world) {
  auto& view = world.Single<View>();
  auto& ads = AdService::Of(world);
  world.AddSystem(Phase::Animators, [&view, &ads, &world](float) { view.Refresh(world, ads); });
}

}  // namespace eng
