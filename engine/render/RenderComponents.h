// What the renderer draws, as components: mesh renderers, cameras, the light, colliders for ray
// picking. Canvases, the roots of the UI, live with the UI. Drawing itself lives in the desktop
// and web front ends.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Assets.h"
#include "engine/math/Math.h"
#include "engine/render/Mesh.h"
#include "engine/scene/Component.h"

namespace eng {

// Draws a mesh with one material. A "skinned mesh" of a character is a group of such rigid
// parts under one node; SkinGroup swaps the material of all of them at once.
class MeshRenderer : public Component {
 public:
  MeshRenderer() { SetRenderRole(RenderRole::MeshRenderer); }
  void Fields(FieldVisitor& v) override;
  void Awake() override;
  const Mesh* mesh() const { return mesh_; }
  void SetMesh(const Mesh* m) { mesh_ = m; }
  // The mesh as drawn below a CoarseMeshes: its coarse copy where it has one.
  const Mesh* coarseMesh() const { return mesh_ && mesh_->coarse ? mesh_->coarse.get() : mesh_; }
  // The shared material.
  const std::shared_ptr<Material>& sharedMaterial() const { return material_; }
  void SetSharedMaterial(std::shared_ptr<Material> m) { material_ = std::move(m); ownsCopy_ = false; }
  // This renderer's own copy of its material (made on first use), for per-object colours.
  Material& material();
  bool castShadows = true;
  int sortingOrder = 0;  // used inside canvases

 private:
  std::string meshName_ = "box";
  std::string materialName_;
  const Mesh* mesh_ = nullptr;
  std::shared_ptr<Material> material_;
  bool ownsCopy_ = false;
};

// Marks a model shown small, like a character on a card of a list: the opaque mesh renderers at
// and below its node draw their meshes' coarse copies (Mesh::coarse). At that size the
// full mesh's triangles are smaller than the pixels they cover, and a software rasterizer pays
// for each triangle whatever its size. Disabled, it marks nothing.
class CoarseMeshes : public Component {
 public:
  CoarseMeshes() { SetRenderRole(RenderRole::CoarseMeshes); }
};

// A group of mesh renderers sharing one material slot (a character's body or face): the
// renderers below this node plus the rigid parts listed in "parts" (nodes anywhere in the same
// template, typically hanging from the bones so that they move with them).
class SkinGroup : public Component {
 public:
  void Fields(FieldVisitor& v) override;
  void Awake() override;
  const std::shared_ptr<Material>& sharedMaterial() const { return material_; }
  // Swaps the material of every renderer of the group.
  void SetSharedMaterial(std::shared_ptr<Material> m);
  std::vector<MeshRenderer*> Renderers() const;

 private:
  std::vector<MeshRenderer*> scratch_;
  std::string materialName_;
  std::vector<Node*> parts_;
  std::shared_ptr<Material> material_;
};

class Camera : public Component {
 public:
  Camera() { SetRenderRole(RenderRole::Camera); }
  void Fields(FieldVisitor& v) override;
  void Awake() override;
  void OnEnable() override;
  bool orthographic = false;
  float fieldOfView = 60;     // vertical, degrees, at keepWidthBelow's aspect or wider
  float orthographicSize = 5; // half the view height, likewise
  // On a screen taller than this aspect ratio (width / height) the camera keeps the width it
  // shows at this aspect and shows more above and below, so that a tall phone sees all of what
  // the 9:16 reference screen sees; on a wider screen it shows more at the sides. 0: the view's
  // height stays the same at every aspect.
  float keepWidthBelow = 9.0f / 16.0f;
  float nearClip = 0.1f, farClip = 200;
  Color clearColor{0.55f, 0.78f, 0.92f, 1};
  // When its alpha is above 0 the cleared picture is a gradient from clearColor at the bottom to
  // this colour at the top (a sky).
  Color skyTop{0, 0, 0, 0};
  bool clearDepthOnly = false;  // draw over what earlier cameras drew
  float depth = 0;              // cameras draw in increasing depth
  // False for a camera that only hosts canvases (the UI camera): it draws no scene renderers.
  bool drawsScene = true;
  std::shared_ptr<RenderTexture> targetTexture;  // nullptr: the screen
  // True for a camera whose data names a render texture it does not have (yet, or not at all):
  // it draws nowhere rather than over the screen.
  bool awaitsTarget() const { return !targetTexture && !targetName_.empty(); }
  // View and projection for a target of the given aspect ratio (width / height).
  Mat4 ViewMatrix() const;
  Mat4 ProjectionMatrix(float aspect) const;
  // How much taller the view is at this aspect than fieldOfView and orthographicSize say (1 on
  // screens as wide as keepWidthBelow's aspect or wider).
  float HeightScale(float aspect) const;
  // The tangent of half the vertical field of view at this aspect.
  float TanHalfHeight(float aspect) const;
  // A ray through a viewport point (0..1, origin bottom left).
  void ViewportRay(Vec2 viewport, float aspect, Vec3& origin, Vec3& dir) const;

 private:
  // Loads the named render texture once the catalogue knows its content: a scene woken before
  // the catalogue's index is read (the start's cameras) looks again when the camera is enabled.
  void ResolveTarget();
  std::string targetName_;
};

class Light : public Component {
 public:
  Light() { SetRenderRole(RenderRole::Light); }
  void Fields(FieldVisitor& v) override;
  Color color{1, 0.96f, 0.9f, 1};
  float intensity = 1;
  float shadowStrength = 0.6f;  // 0 (no shadows) .. 1
  Color ambient{0.45f, 0.47f, 0.52f, 1};  // from the sky, on surfaces facing up
  // Bounced off the ground, on surfaces facing down; with alpha 0 the same as `ambient`.
  Color groundAmbient{0, 0, 0, 0};
};

// An axis-aligned box in the node's space, for ray picking.
class BoxCollider : public Component {
 public:
  void Fields(FieldVisitor& v) override;
  Vec3 center{0, 0, 0};
  Vec3 size{1, 1, 1};
  // Distance along the ray to the box, or a negative number when it misses.
  float Raycast(Vec3 origin, Vec3 dir) const;
};

// Nearest active collider hit by the ray, or nullptr.
BoxCollider* RaycastScene(World& world, Vec3 origin, Vec3 dir, float* distance = nullptr);

void RegisterRenderComponents(class ComponentRegistry& r);

}  // namespace eng
