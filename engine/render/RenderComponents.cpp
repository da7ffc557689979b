/*
 * Gives the render components their behaviour: they hand their data fields to a visitor, turn
 * stored names into meshes, materials and render textures when they wake, and answer geometric
 * questions later. The names must be filled in before Awake, which reads them. A missing mesh
 * throws, while a missing material is replaced by a placeholder. Camera uses the same height scale
 * for its projection and its rays, so picking matches the picture when both get the same aspect.
 */
#include "engine/render/RenderComponents.h"
#include "engine/render/OrbitCamera.h"
#include "engine/audio/Audio.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <stdexcept>

#include "engine/assets/AssetCatalogue.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Fields.h"
#include "engine/scene/Node.h"
#include "engine/platform/Input.h"

namespace eng {

namespace {
// Addresses already reported missing, so that each is logged once however many parts use it.
struct MissingMaterials {
  std::set<std::string> logged;
  // One placeholder stands in for every missing material, so a change made through the shared
  // pointer shows on all its users; MeshRenderer::material() copies it first.
  std::shared_ptr<Material> placeholder;
};

// The material at the address; a missing one is drawn as a magenta placeholder instead of
// stopping the game, and logged once per address.
std::shared_ptr<Material> LoadMaterialOrPlaceholder(World& w, const std::string& name, const Node* n) {
  LoadHandle h;
  auto m = w.catalogue().LoadMaterial(name, h);
  w.catalogue().Release(h);
  if (m) return m;
  auto& missing = w.Single<MissingMaterials>();
  if (missing.logged.insert(name).second)
    Log("node \"", n->name(), "\": no material \"", name, "\", drawn magenta");
  if (!missing.placeholder) {
    missing.placeholder = std::make_shared<Material>();
    missing.placeholder->name = "missing";
    missing.placeholder->shader = "unlit";
    missing.placeholder->color = {1, 0, 1, 1};
  }
  return missing.placeholder;
}
}  // namespace

void MeshRenderer::Fields(FieldVisitor& v) {
  v.Field("mesh", meshName_);
  v.Field("material", materialName_);
  v.Field("castShadows", castShadows);
  v.Field("sortingOrder", sortingOrder);
}

// A mesh or material set before waking is kept and its name is not looked up. Afterwards both
// pointers are set: with no material name the renderer gets a default Material of its own.
void MeshRenderer::Awake() {
  if (!mesh_) {
    mesh_ = world().meshes().Get(meshName_);
    if (!mesh_) throw std::runtime_error("node \"" + node()->name() + "\": no mesh \"" + meshName_ + "\"");
  }
  if (!material_ && !materialName_.empty()) material_ = LoadMaterialOrPlaceholder(world(), materialName_, node());
  if (!material_) material_ = std::make_shared<Material>();
}

// Copies on the first call, so that the other users of the shared material keep their look. Later
// calls return the same copy until SetSharedMaterial drops it.
Material& MeshRenderer::material() {
  if (!ownsCopy_) {
    material_ = std::make_shared<Material>(material_ ? *material_ : Material{});
    ownsCopy_ = true;
  }
  return *material_;
}

void SkinGroup::Fields(FieldVisitor& v) {
  v.Field("material", materialName_);
  v.RefList("parts", parts_);
}

// The group's material wins whichever wakes first: a renderer already awake has its material
// replaced, and one waking later finds it set and does not load its own.
void SkinGroup::Awake() {
  if (!materialName_.empty()) SetSharedMaterial(LoadMaterialOrPlaceholder(world(), materialName_, node()));
}

std::vector<MeshRenderer*> SkinGroup::Renderers() const {
  std::vector<MeshRenderer*> out;
  node()->GetComponentsInChildren(out, true);
  for (Node* p : parts_) p->GetComponentsInChildren(out, true);
  return out;
}

void SkinGroup::SetSharedMaterial(std::shared_ptr<Material> m) {
  material_ = m;
  // A kept list: an outfit change re-skins the character without allocating.
  scratch_.clear();
  node()->GetComponentsInChildren(scratch_, true);
  for (Node* p : parts_) p->GetComponentsInChildren(scratch_, true);
  // This also drops each renderer's own copy, so colours set through material() are lost.
  for (auto* r : scratch_) r->SetSharedMaterial(m);
}

void Camera::Fields(FieldVisitor& v) {
  v.Field("orthographic", orthographic);
  v.Field("fieldOfView", fieldOfView);
  v.Field("keepWidthBelow", keepWidthBelow);
  v.Field("orthographicSize", orthographicSize);
  v.Field("near", nearClip);
  v.Field("far", farClip);
  v.Field("clearColor", clearColor);
  v.Field("skyTop", skyTop);
  v.Field("clearDepthOnly", clearDepthOnly);
  v.Field("depth", depth);
  v.Field("drawsScene", drawsScene);
  v.Field("targetTexture", targetName_);
}

void Camera::Awake() { ResolveTarget(); }

void Camera::OnEnable() { ResolveTarget(); }

void Camera::ResolveTarget() {
  // Does nothing when no texture is named or it is already loaded, so Awake and OnEnable may both
  // call it; after a failed load the next enabling tries again.
  if (!awaitsTarget() || !world().catalogue().initialized()) return;
  LoadHandle h;
  targetTexture = world().catalogue().LoadRenderTexture(targetName_, h);
  world().catalogue().Release(h);
}

Mat4 Camera::ViewMatrix() const { return node()->localToWorldMatrix().Inverse(); }

// With keepWidthBelow 0.5625 and an aspect of 0.45 the result is 1.25: the view is 1.25 times as
// high, and its width, height times aspect, stays what it is at 0.5625.
float Camera::HeightScale(float aspect) const {
  return aspect > 0 && aspect < keepWidthBelow ? keepWidthBelow / aspect : 1.0f;
}

float Camera::TanHalfHeight(float aspect) const {
  // The scale goes on the tangent, not the angle, because the visible height grows with the
  // tangent: 60 degrees scaled by 1.25 become about 71.6, not 75.
  return std::tan(fieldOfView * kDeg2Rad * 0.5f) * HeightScale(aspect);
}

Mat4 Camera::ProjectionMatrix(float aspect) const {
  if (orthographic) {
    const float h = orthographicSize * HeightScale(aspect);
    return Mat4::Ortho(-h * aspect, h * aspect, -h, h, nearClip, farClip);
  }
  return Mat4::Perspective(std::atan(TanHalfHeight(aspect)) * 2 / kDeg2Rad, aspect, nearClip, farClip);
}

// An orthographic ray moves its origin across the view and keeps one direction; a perspective ray
// starts at the camera and leans towards the point. Viewport (0.5, 0.5) gives the node's +z axis
// in both.
void Camera::ViewportRay(Vec2 vp, float aspect, Vec3& origin, Vec3& dir) const {
  float nx = vp.x * 2 - 1, ny = vp.y * 2 - 1;
  Quat r = node()->rotation();
  if (orthographic) {
    const float h = orthographicSize * HeightScale(aspect);
    origin = node()->position() + r * Vec3{nx * h * aspect, ny * h, 0};
    dir = r * Vec3{0, 0, 1};
    return;
  }
  float t = TanHalfHeight(aspect);
  origin = node()->position();
  dir = (r * Vec3{nx * t * aspect, ny * t, 1}).Normalized();
}

void Light::Fields(FieldVisitor& v) {
  v.Field("color", color);
  v.Field("intensity", intensity);
  v.Field("shadowStrength", shadowStrength);
  v.Field("ambient", ambient);
  v.Field("groundAmbient", groundAmbient);
}

void BoxCollider::Fields(FieldVisitor& v) {
  v.Field("center", center);
  v.Field("size", size);
}

// The direction is not normalized after the change of space, so scaled nodes work too. A unit box
// at the origin, seen from z = -5 along +z, gives 4.5. An origin inside the box gives 0, and a box
// behind the origin is a miss, because tmin starts at 0.
float BoxCollider::Raycast(Vec3 origin, Vec3 dir) const {
  // Slab test in the collider's local space.
  Mat4 inv = node()->worldToLocalMatrix();
  Vec3 o = inv.MultiplyPoint(origin);
  Vec3 d = inv.MultiplyVector(dir);
  Vec3 lo = center - size * 0.5f, hi = center + size * 0.5f;
  float tmin = 0, tmax = std::numeric_limits<float>::max();
  const float oa[3] = {o.x, o.y, o.z}, da[3] = {d.x, d.y, d.z}, la[3] = {lo.x, lo.y, lo.z},
              ha[3] = {hi.x, hi.y, hi.z};
  for (int i = 0; i < 3; ++i) {
    // A ray parallel to this pair of faces cannot be divided by its direction: it misses when it
    // starts outside them, otherwise they set no limit.
    if (std::fabs(da[i]) < 1e-9f) {
      if (oa[i] < la[i] || oa[i] > ha[i]) return -1;
      continue;
    }
    float t1 = (la[i] - oa[i]) / da[i], t2 = (ha[i] - oa[i]) / da[i];
    if (t1 > t2) std::swap(t1, t2);
    tmin = std::max(tmin, t1);
    tmax = std::min(tmax, t2);
    if (tmin > tmax) return -1;
  }
  // Local distance equals world distance only without scaling; measure in world space.
  Vec3 hitLocal = o + d * tmin;
  Vec3 hitWorld = node()->localToWorldMatrix().MultiplyPoint(hitLocal);
  return (hitWorld - origin).Length();
}

namespace {
void CollectColliders(Node* n, std::vector<BoxCollider*>& out) {
  if (!n->activeInHierarchy()) return;
  n->GetComponentsInChildren(out, false);
}
}  // namespace

BoxCollider* RaycastScene(World& world, Vec3 origin, Vec3 dir, float* distance) {
  std::vector<BoxCollider*> all;
  for (size_t i = 0; i < world.rootCount(); ++i) CollectColliders(world.GetRoot(i), all);
  BoxCollider* best = nullptr;
  float bestD = std::numeric_limits<float>::max();
  for (auto* c : all) {
    if (!c->enabled()) continue;
    float d = c->Raycast(origin, dir);
    // The strict comparison lets the collider collected first win a tie.
    if (d >= 0 && d < bestD) {
      bestD = d;
      best = c;
    }
  }
  if (distance) *distance = best ? bestD : -1;
  return best;
}

void RegisterRenderComponents(ComponentRegistry& r) {
  r.Register<MeshRenderer>("MeshRenderer");
  r.Register<SkinGroup>("SkinGroup");
  r.Register<CoarseMeshes>("CoarseMeshes");
  r.Register<Camera>("Camera");
  r.Register<Light>("Light");
  r.Register<BoxCollider>("BoxCollider");
  r.Register<OrbitCamera>("OrbitCamera");
  r.Register<AudioSource>("AudioSource");
}

}  // namespace eng
