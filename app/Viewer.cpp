/*
 * Builds the scene for looking at one template: its instance, a light if it brings none, and a
 * camera aimed at the box around its meshes. The catalogue and AddrMgr are made ready first, since
 * game components load through them. A built-in screen goes to UIMgr instead and ends the set-up
 * there, with no state played and no light or camera added.
 */
#include "app/Viewer.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/assets/AssetCatalogue.h"
#include "engine/core/World.h"
#include "engine/render/OrbitCamera.h"
#include "engine/render/RenderComponents.h"
#include "engine/scene/Node.h"
#include "game/core/AddrMgr.h"
#include "game/core/UIMgr.h"

namespace Varnok {

bool SetUpView(eng::World& world, const std::string& address, const std::string& state, std::string& error) {
  if (!world.catalogue().initialized()) world.catalogue().InitializeAsync();
  // Game components look their assets up through the loader, as they do in the game.
  if (!AddrMgr::Instance()) world.CreateNode("Systems")->AddComponent<AddrMgr>();
  if (!world.catalogue().Has(eng::AssetKind::Template, address)) {
    // A screen of the built-in UI folder: opened through the screen manager, as the game does.
    if (world.resources().HasTemplate("UI/" + address) && UIMgr::Instance().Open(address)) return true;
    error = "no template at address " + address;
    return false;
  }
  eng::LoadHandle h;
  auto tpl = world.catalogue().LoadTemplate(address, h);
  eng::Node* root = world.Instantiate(tpl.get());
  world.catalogue().Release(h);

  // One animator with the state is enough; those without it are left alone.
  if (!state.empty()) {
    std::vector<eng::Animator*> animators;
    root->GetComponentsInChildren(animators, true);
    int played = 0;
    for (auto* a : animators)
      if (a->HasState(state)) {
        a->Play(state);
        ++played;
      }
    if (!played) {
      error = "template " + address + " has no animation state " + state;
      return false;
    }
  }

  if (!root->GetComponentInChildren<eng::Light>(true)) {
    eng::Node* light = world.CreateNode("Viewer Light");
    light->SetLocalEulerAngles({50, -30, 0});
    light->AddComponent<eng::Light>();
  }

  // Frame the template's meshes.
  std::vector<eng::MeshRenderer*> parts;
  root->GetComponentsInChildren(parts, false);
  // This unit cube is framed only when no mesh is found; the first corner replaces it, so it never
  // widens a real box.
  eng::Vec3 lo{-0.5f, -0.5f, -0.5f}, hi{0.5f, 0.5f, 0.5f};
  bool first = true;
  for (auto* p : parts) {
    if (!p->mesh()) continue;
    eng::Mat4 m = p->node()->localToWorldMatrix();
    // The bits of c pick the corner: 5 is binary 101, so maximum x and z, minimum y. A rotated
    // part can have its extreme at any of the eight.
    for (int c = 0; c < 8; ++c) {
      const auto& a = p->mesh()->boundsMin;
      const auto& b = p->mesh()->boundsMax;
      eng::Vec3 w = m.MultiplyPoint({c & 1 ? b.x : a.x, c & 2 ? b.y : a.y, c & 4 ? b.z : a.z});
      if (first) lo = hi = w, first = false;
      lo = {std::min(lo.x, w.x), std::min(lo.y, w.y), std::min(lo.z, w.z)};
      hi = {std::max(hi.x, w.x), std::max(hi.y, w.y), std::max(hi.z, w.z)};
    }
  }
  eng::Node* camNode = world.CreateNode("Viewer Camera");
  auto* cam = camNode->AddComponent<eng::Camera>();
  auto* orbit = camNode->AddComponent<eng::OrbitCamera>();
  // Half the diagonal is the radius of a sphere around the whole box, about 0.87 for the unit
  // cube.
  orbit->Frame((lo + hi) * 0.5f, (hi - lo).Length() * 0.5f, cam->fieldOfView, 9.0f / 16.0f);
  cam->farClip = std::max(cam->farClip, orbit->distance * 4);
  orbit->Apply();
  return true;
}

}  // namespace Varnok
