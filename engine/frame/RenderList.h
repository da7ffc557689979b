// The renderer's CPU half: walks the scene once per frame and turns mesh renderers, cameras, the
// light and canvases into draw batches. Renderers that share a mesh and a material look (shader,
// texture, transparency, shadow casting) become one instanced batch whatever their colour and
// texture offset, so a board of hundreds of tiles and digits costs a handful of draw calls.
// Nothing here calls the GPU; the GL back end draws the lists, and benchmarks measure building them.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/assets/Assets.h"
#include "engine/frame/UiDrawing.h"
#include "engine/math/Math.h"
#include "engine/math/Rect.h"
#include "engine/render/Mesh.h"

namespace eng {

class World;
class Node;
class Camera;
class Canvas;
class MeshRenderer;

// The frame's shadow map is this many texels square: it fits a phone, and the light's box is
// fitted to what the cameras see, so the board's size does not thin it out.
constexpr int kShadowMapSize = 1024;

// An axis-aligned box in world space.
struct Aabb {
  Vec3 min{}, max{};
  void Grow(const Aabb& o);
};

// The six planes of a view-projection matrix (GL clip conventions), pointing inwards.
struct Frustum {
  float planes[6][4] = {};
  static Frustum Of(const Mat4& viewProj);
  // False only when the box lies wholly outside one plane (a conservative test).
  bool Intersects(const Aabb& box) const;
};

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
  // The world box of each instance (scene batches only): culling, and the part of the picture a
  // change touches.
  std::vector<Aabb> bounds;
  Aabb box;  // all of them
  // Where its instances start in the frame's instance buffer, and the run the views draw (only
  // those inside the part of the picture drawn again): the back end's bookkeeping, set as it
  // packs the frame.
  mutable size_t firstInstance = 0;
  mutable size_t drawFirst = 0, drawCount = 0;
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
  // Rectangles (canvas units) that its opaque images fill wholly: what lies under them is hidden.
  std::vector<Rect> opaque;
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
  Vec3 sceneMin{}, sceneMax{};         // bounds of the shadow casters the views need
  bool hasCasters = false;
  // The light's camera for the shadow map, fitted around those casters; and the lowest point of
  // every caster, where shadows end (a caster's shadow is swept down to it).
  Mat4 lightViewProj;
  float shadowFloor = 0;
  int culled = 0;  // opaque renderers left out: outside every camera's view
  // The topmost canvas with an opaque quad that fills the picture (a loading screen), or -1:
  // the screen's scene views and the canvases under it are hidden and need not be drawn.
  int cover = -1;
  // The rectangles, in normalised device coordinates, that the canvases' opaque images fill: the
  // scene under them does not show (a panel over the board), and is neither drawn nor followed;
  // nor do the canvases below the one that draws the rectangle.
  struct Occluder {
    Rect rect;
    int canvas = 0;
  };
  std::vector<Occluder> occluders;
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
  void BuildOnce(World& world, float screenAspect, RenderFrame& out);
  // `coarse`: below a CoarseMeshes, whose opaque renderers draw their coarse meshes.
  void Walk(Node* n, const Mat4& parent, bool coarse);
  // Leaves out the scene instances that no camera sees (counting a caster's shadow as part of
  // it) and fits the shadow map's camera to the casters left.
  void Cull(const std::vector<Frustum>& views);
  void AddRenderer(MeshRenderer* r, const Mesh* mesh, const Mat4& model, const Aabb& box, std::vector<DrawBatch>& batches,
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
  std::vector<Frustum> frustums_;
  float screenAspect_ = 1;
  bool anyCaster_ = false;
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
  // The light's camera of the last frame, kept while it still covers what the cameras see: a
  // camera gliding along the board then leaves the shadow map as it is.
  struct LightFit {
    bool valid = false;
    Vec3 dir, centre;
    float radius = 0;
  } lightFit_;
  std::vector<RenderView> spareViews_;
  std::vector<CanvasView> spareCanvases_;
};

// A caster's box grown by the stretch its shadow can fall: down along the light to `floorY`.
Aabb ShadowSweep(const Aabb& box, Vec3 toLight, float floorY);
// The world box of a mesh's box under a placement.
Aabb WorldBox(const Mesh& mesh, const Mat4& model);

// A rectangle of picture pixels, [x0, x1) x [y0, y1), origin bottom left.
struct PixelRect {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool empty() const { return x1 <= x0 || y1 <= y0; }
  void Grow(const PixelRect& o);
  bool operator==(const PixelRect&) const = default;
};

// The texels of the shadow map, seen through the light's camera, that a world box covers
// (rounded outwards, not cut to the map).
PixelRect ShadowTexels(const Mat4& lightViewProj, const Aabb& box);

// The frame's occluders in the pixels of a width x height picture, rounded inwards and shrunk by a
// few pixels more: the scene just inside a panel's edge stays drawn, since smoothing the scaled-up
// scene and the edge of the panel's picture reach a little way in.
// With `canvases`, the index of the canvas that draws each.
void OccluderPixels(const RenderFrame& frame, int width, int height, std::vector<PixelRect>& out,
                    std::vector<int>* canvases = nullptr);
// `r` less the occluders that cover it across one whole side (what is left is a rectangle); empty
// when one covers it wholly.
PixelRect Uncovered(PixelRect r, const std::vector<PixelRect>& occluders);
// The pixels of a width x height picture that a world box covers through a view, rounded
// outwards; false when part of the box lies behind the eye (its projection is unbounded).
bool ScreenRect(const Mat4& viewProj, const Aabb& box, int width, int height, PixelRect& out);
// True when one occluder holds all of `r`.
bool Occluded(const PixelRect& r, const std::vector<PixelRect>& occluders);

// What changed on screen between two frames: the part of the picture whose 3D scene must be
// drawn again, and the part whose UI must be; everything outside stays as it was. Keeps a copy
// of the last frame it saw (its storage kept, so a warm comparison allocates nothing).
struct Damage {
  PixelRect scene, ui;
  // The texels of the shadow map whose casters moved (all of it when the light's camera moved).
  PixelRect shadow;
  // The pictures that cameras draw into textures changed (the UI that shows them is in `ui`).
  bool targets = false;
  // The same part of the picture as a few rectangles that together cover `scene` and `ui`:
  // changes far apart (a character idling at the top, the shop list's characters below it) are
  // composed each in its own rectangle rather than in the one around them all. A renderer that
  // finds them not covering exactly `scene` and `ui` together composes the rectangle around both.
  static constexpr int kMaxParts = 6;
  std::array<PixelRect, kMaxParts> parts{};
  int partCount = 0;
  bool any() const { return !scene.empty() || !ui.empty(); }
  // Adds a rectangle to the parts, merged with those it overlaps or lies close to (a part of
  // its own costs each draw that reaches it once more), and with the nearest one when all the
  // parts are taken.
  void AddPart(const PixelRect& r);
  // The rectangle around all of the parts.
  PixelRect PartsBounds() const;
};
class DamageTracker {
 public:
  // Compares `frame` with the last frame given, for a picture of width x height pixels.
  Damage Compare(const RenderFrame& frame, int width, int height);
  // The next comparison reports the whole picture.
  void Invalidate() { valid_ = false; }

 private:
  bool SceneAlike(const RenderFrame& f) const;
  bool LightAlike(const RenderFrame& f) const;
  bool CanvasesAlike(const RenderFrame& f, size_t from) const;
  // The part of the shadow map to draw again when the whole picture is drawn again.
  PixelRect ShadowAfterViewMoved(const RenderFrame& f, bool sized);
  void AddBox(const Aabb& box, bool caster, PixelRect& out);
  // `scene`: batches of the scene's views, else of a canvas (projected by canvasViewProj_ into
  // the UI's damage, casting no shadow).
  void DiffBatches(const std::vector<DrawBatch>& was, const std::vector<DrawBatch>& now, bool scene);
  void AddVertices(const CanvasView& c, size_t from, size_t to);
  // The instances of one batch in two frames: what moved, came or left.
  void DiffInstances(const DrawBatch& was, const DrawBatch& now, bool caster);
  void DiffCanvas(const CanvasView& was, const CanvasView& now);
  // Keeps a copy of `f` for the next comparison (see the definition).
  void Keep(const RenderFrame& f);
  RenderFrame last_;
  std::vector<DrawBatch> spareBatches_;
  std::vector<RenderView> spareViews_;
  std::vector<CanvasView> spareCanvases_;
  bool valid_ = false;
  int width_ = 0, height_ = 0;
  // While comparing: the screen views' matrices, the light, and what is found.
  const RenderFrame* now_ = nullptr;
  bool full_ = false, changed_ = false;
  bool sceneChanged_ = false;  // anything of the scene's views (what render textures may show)
  bool inCanvas_ = false;      // diffing a canvas's models
  PixelRect scene_, ui_, shadow_;
  Damage uiParts_;  // the parts of `ui_`
  std::vector<Mat4> screenViewProj_, canvasViewProj_;
  // The occluders of this frame and the last, in pixels; and the part of the scene under them
  // that was left undrawn, drawn again once they change.
  std::vector<PixelRect> occluders_, lastOccluders_;
  PixelRect stale_;
};

// How canvases map to the picture: canvas units with the origin at the centre, the reference
// resolution grown on one axis to the picture's shape (Canvas::size) filling it.
Mat4 CanvasProjection(const Canvas& c);

}  // namespace eng
