// The renderer's CPU half: walks the scene once per frame and turns mesh renderers, cameras, the
// light and canvases into draw batches. Renderers that share a mesh and a material look (shader,
// texture, transparency, shadow casting) become one instanced batch whatever their colour and
// texture offset, so a board of hundreds of tiles and digits costs a handful of draw calls.
// Nothing here calls the GPU; the GL back end draws the lists, and benchmarks measure building them.
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/assets/Assets.h"
#include "engine/math/Math.h"
#include "engine/render/Mesh.h"
#include "engine/render/UiDrawing.h"
#include "engine/ui/RectTransform.h"

namespace eng {

class World;
class Node;
class Camera;
class Canvas;
class MeshRenderer;

// What one instance carries to the GPU: its placement and its material's per-object values.
struct RenderInstance {
  Mat4 model;
  Color color;
  float uv[4] = {1, 1, 0, 0};  // texture scale xy, offset zw
  Color emission{0, 0, 0, 0};
};

struct BatchKey {
  const Mesh* mesh = nullptr;
  const std::string* texture = nullptr;  // points into the material; nullptr or "" for none
  bool lit = true;
  bool transparent = false;
  bool castShadows = true;
  int clip = -1;  // inside a canvas: the index of the clip rectangle it is cut to, -1 none
  bool soft = false;  // unlit, fading out towards its silhouette (clouds, glows)
  bool operator==(const BatchKey& o) const;
};

struct DrawBatch {
  BatchKey key;
  std::vector<RenderInstance> instances;
  // Where its instances start in the frame's instance buffer: the back end's bookkeeping, set
  // as it packs the frame.
  mutable size_t firstInstance = 0;
};

// A screen-space quad of the UI (positions in canvas units, the renderer's canvas projection
// maps them). Consecutive quads with one texture draw together.
struct UiVertex {
  float x, y, u, v;
  Color color;
};
enum class UiTexture { White, Sprite, Glyphs, RenderTarget };
struct UiDraw {
  UiTexture kind = UiTexture::White;
  std::string sprite;                    // sprite address for UiTexture::Sprite
  const RenderTexture* target = nullptr; // for UiTexture::RenderTarget
  uint32_t firstVertex = 0, vertexCount = 0;  // six vertices a quad
};

struct RenderView {
  Mat4 view, proj;
  Vec3 eye;
  Color clearColor;
  Color skyTop{0, 0, 0, 0};  // with alpha: the cleared picture is a gradient up to this colour
  bool clearColorBuffer = true;
  bool clearDepth = true;
  const RenderTexture* target = nullptr;  // nullptr: the screen
  std::vector<uint32_t> opaque;           // indices into RenderFrame::batches
  std::vector<DrawBatch> transparent;     // back to front
};

// A canvas's 3D models draw over its UI (a character standing on the panel of a list row), or
// under it when their renderer's sortingOrder is negative. Models below a RectMask are cut to
// its rectangle by the scissor: their batch names the rectangle in `clips`.
struct CanvasView {
  int sortingOrder = 0;
  Mat4 view, proj;
  Vec3 eye;
  std::vector<DrawBatch> meshes;       // 3D models inside the canvas, drawn after its UI
  std::vector<DrawBatch> meshesUnder;  // those drawn before it
  std::vector<Rect> clips;             // clip rectangles of the meshes, canvas units
  std::vector<UiVertex> vertices;
  std::vector<UiDraw> draws;
};

struct LightInfo {
  bool present = false;
  Vec3 toLight{0, 1, 0};  // unit vector towards the light
  Color color{1, 1, 1, 1};
  float intensity = 1;
  float shadowStrength = 0;
  Color ambient{0.5f, 0.5f, 0.5f, 1};        // light from the sky, on surfaces facing up
  Color groundAmbient{0.5f, 0.5f, 0.5f, 1};  // light bounced off the ground, on surfaces facing down
};

struct FrameStats {
  int drawCalls = 0;
  int64_t triangles = 0;
  int instances = 0;
};

struct RenderFrame {
  std::vector<DrawBatch> batches;      // opaque scene batches, shared by the scene views
  std::vector<RenderView> views;       // in camera depth order; render-texture cameras first
  std::vector<CanvasView> canvases;    // in sorting order
  LightInfo light;
  Vec3 sceneMin{}, sceneMax{};         // bounds of the shadow casters
  bool hasCasters = false;
  // Draw calls and triangles the frame will cost: one call per batch and view (plus the shadow
  // pass's casters), one per UI draw.
  FrameStats Stats() const;
  // A hash of everything the frame draws: equal fingerprints draw the same picture (up to the
  // contents of sprite files, which do not change while the game runs).
  uint64_t Fingerprint() const;
};

// Batch numbers by the hash of their key, in open-addressed storage that is kept from frame to
// frame: clearing is a generation step, so a warm frame allocates nothing here.
class BatchIndex {
 public:
  void clear() { ++generation_; used_ = 0; }
  // The value stored under `key`, or nullptr.
  const uint32_t* find(uint64_t key) const;
  void emplace(uint64_t key, uint32_t value);

 private:
  struct Slot {
    uint64_t key = 0;
    uint32_t value = 0, generation = 0;
  };
  void Grow();
  std::vector<Slot> slots_;
  uint32_t generation_ = 1;
  size_t used_ = 0;
};

class RenderListBuilder {
 public:
  // Rebuilds `out` for a screen of the given aspect ratio (width / height). Reuses its storage.
  void Build(World& world, float screenAspect, RenderFrame& out);

 private:
  void Walk(Node* n, const Mat4& parent);
  void AddRenderer(MeshRenderer* r, const Mat4& model, std::vector<DrawBatch>& batches,
                   BatchIndex* index);
  // A batch of that key from the spares of earlier frames (its instance storage kept), else new.
  DrawBatch MakeBatch(const BatchKey& key);
  void AppendMerged(std::vector<DrawBatch>& out, const MeshRenderer& r, int clip = -1);
  // Last frame's lists go back to the spares, their storage kept.
  void Recycle(RenderFrame& out);
  RenderFrame* frame_ = nullptr;
  std::vector<Camera*> cameras_;
  std::vector<Canvas*> canvases_;
  std::vector<MeshRenderer*> transparent_;
  BatchIndex batchIndex_;
  size_t lastBatch_ = static_cast<size_t>(-1);  // the batch the previous renderer joined
  struct Sorted {
    float depth;
    uint32_t seq;
    MeshRenderer* r;
  };
  std::vector<Sorted> sortScratch_;
  std::vector<CanvasMeshRef> canvasScratch_;
  BatchIndex canvasIndex_;  // opaque canvas batches by key
  std::vector<DrawBatch> spareBatches_;
  std::vector<RenderView> spareViews_;
  std::vector<CanvasView> spareCanvases_;
};

// How canvases map to the picture: canvas units with the origin at the centre, the reference
// resolution filling the 9:16 picture.
Mat4 CanvasProjection(const Canvas& c);

}  // namespace eng
