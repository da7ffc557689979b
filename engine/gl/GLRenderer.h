// The GPU half of the renderer, on OpenGL ES 3.0 (or desktop GL 3.3 with the same shaders): draws
// a RenderFrame into the 9:16 picture of the window. One directional light with a shadow map,
// instanced batches, transparency blended back to front, cameras drawing into render textures,
// canvases with their meshes and UI quads, text from the font's glyph atlas.
#pragma once
#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/frame/RenderList.h"
#include "engine/frame/TextureCache.h"

namespace eng {

class World;
class GlyphAtlas;

// The picture's rectangle inside the framebuffer, pixels, origin bottom left.
struct PictureRect {
  int x = 0, y = 0, width = 0, height = 0;
};
// The largest rectangle of the given aspect (width / height) centred in a framebuffer.
PictureRect Letterbox(int fbWidth, int fbHeight, float aspect);
// The shapes a portrait picture fills whole, from a tall phone's 9:21 to a tablet's 3:4; 9:16 is
// the shape the screens are laid out for (the cameras and canvases grow from it).
constexpr float kTallestPicture = 9.0f / 21.0f;
constexpr float kWidestPicture = 3.0f / 4.0f;
constexpr float kReferencePicture = 9.0f / 16.0f;
// The picture in a framebuffer of any shape: all of it from 9:21 to 3:4; outside that (a phone
// held sideways, a wide window) the portrait picture of the nearest of those shapes, centred.
PictureRect FitPicture(int fbWidth, int fbHeight);
// Width over height: what the cameras and canvases are given.
inline float Aspect(const PictureRect& r) {
  return r.height > 0 ? static_cast<float>(r.width) / static_cast<float>(r.height) : kReferencePicture;
}

class GLRenderer {
 public:
  GLRenderer() = default;
  ~GLRenderer();
  GLRenderer(const GLRenderer&) = delete;
  GLRenderer& operator=(const GLRenderer&) = delete;

  // Compiles the shaders for the current context; `gles` chooses the shader dialect. False with
  // `error` set when the context cannot run them. On a software rasterizer the scene is
  // multisampled and drawn at the picture's full resolution only when `softwareMultisample`
  // asks for it (a still picture): there every sample is shaded on its own, and moving pictures
  // get the scene at half the resolution on each side, one sample a pixel. The driver is told
  // afterwards that no more shaders will be compiled. `rasterizer` names the GL's renderer where
  // GL_RENDERER hides it (a browser's WebGL says only "WebKit WebGL"); empty: GL_RENDERER.
  bool Init(bool gles, std::string& error, bool softwareMultisample = false, const std::string& rasterizer = {});
  // Draws the frame: the scene again where `damage.scene` says, the UI again over both damaged
  // parts, and the kept picture into the window (also when nothing is damaged: an exposed window).
  // `windowKept` says the window's framebuffer still holds the picture the last call left in it
  // (a front end that presents by copying part of it rather than swapping): then only the
  // changed part is copied into it. Returns the part of the window's framebuffer that changed.
  PixelRect Render(World& world, const RenderFrame& frame, int fbWidth, int fbHeight, const PictureRect& picture,
                   const Damage& damage, bool windowKept = false);
  // Says that the window's back buffer keeps what is drawn into it from frame to frame (a front end
  // that presents by copying part of it into the window, never swapping). Without multisampling
  // the picture is then composed in the window itself, and the layer it would be kept in (3 MB at
  // 540 x 960) is not made. The canvases' models test against the window's own depth buffer
  // there: a window without one keeps the layer.
  void ComposeInWindow(bool on);
  // True on a rasterizer that runs on the CPU (llvmpipe, softpipe, SwiftShader): every pixel
  // drawn or copied costs CPU time there.
  bool software() const { return software_; }
  // Samples per pixel of the scene layer (4 where the GL offers them).
  int samples() const { return samples_; }
  // RGBA pixels of a framebuffer rectangle, top row first.
  std::vector<uint8_t> ReadPixels(const PictureRect& r) const;
  const FrameStats& lastStats() const { return stats_; }
  // The rectangles of the window's framebuffer that the last Render changed, which together make
  // up the rectangle it returned: a front end that presents by copying copies these alone.
  int changedPartCount() const { return windowPartCount_; }
  const PixelRect& changedPart(int i) const { return windowParts_[static_cast<size_t>(i)]; }

 private:
  struct GpuMesh {
    unsigned vao = 0, vbo = 0, ibo = 0;
    int indexCount = 0;
  };
  struct Target {
    unsigned fbo = 0, color = 0, depth = 0;
    int width = 0, height = 0;
    // The size the UI shows it at this frame (0: not shown, then it is not drawn) and whether it
    // holds a picture of the scene at its present size.
    int shownW = 0, shownH = 0;
    bool drawn = false;
  };
  struct Program {
    unsigned id = 0;
    int viewProj = -1, lightViewProj = -1, toLight = -1, lightColor = -1, ambient = -1, shadowStrength = -1,
        lit = -1, tex = -1, shadowTex = -1, cutoff = -1, mode = -1, shadowTexel = -1, groundAmbient = -1,
        eye = -1, normalOffset = -1;
  };

  const GpuMesh& MeshFor(const Mesh* m);
  // The texture of a sprite's picture, loaded on its first use, or again on the first use after
  // the cache let it go.
  unsigned TextureFor(World& world, const std::string& address);
  // Before a frame is drawn: deletes the textures no frame has named for a while (TextureCache).
  void ReleaseIdleTextures(World& world, const RenderFrame& frame);
  unsigned TargetTexture(const RenderTexture* rt);
  // A render texture's target, made or remade at the size it is drawn at: the size the UI
  // shows it at (twice that where pixels are cheap, for smoothing), never above its own.
  Target& TargetFor(const RenderTexture* rt);
  // How large each render texture shows in the picture this frame.
  void MeasureTargets(const RenderFrame& frame, const PictureRect& picture);
  // Packs every instance (the shadow pass draws them all) and, when only part of the scene is
  // drawn again, after them the instances inside that part: the views draw those alone.
  // Instances that the frame's occluders hide wholly are left out of the screen's views
  // (`occlude`), whatever part is drawn.
  void UploadInstances(const RenderFrame& frame, const PixelRect& sceneDamage, bool occlude);
  void DrawBatch(World& world, const Program& p, const eng::DrawBatch& b);
  void DrawRun(World& world, const Program& p, const eng::DrawBatch& b, size_t first, size_t count);
  // The mesh a batch is drawn with: its coarse copy where its edges span only a few pixels of the
  // scene (drawing the screen's scene at a lower resolution, through lodViewProj_).
  const Mesh* SceneMesh(const eng::DrawBatch& b) const;
  // Draws `count` instances of the mesh from instance `first` of the instance buffer. A software
  // rasterizer keeps every triangle drawn since it last rasterised in memory, binned per screen
  // tile (about half a kilobyte each: tens of megabytes for a frame of the largest board), so
  // there the instances go in parts of at most kBinnedTriangles, each handed to the rasterizer
  // behind a fence once that many are binned; the renderer waits only for the part before it
  // (never for the whole pipeline, as glFinish would), so at most two parts are held.
  void DrawInstances(const GpuMesh& g, size_t first, size_t count);
  void DrawBatches(World& world, const std::vector<eng::DrawBatch>& batches, const Mat4& viewProj, bool blend);
  // Draws the shadow map again where casters moved (`moved`, in texels), all of it when the
  // light's camera moved or the map is new.
  void ShadowPass(const RenderFrame& frame, const PixelRect& moved);
  void DrawCanvas(World& world, const CanvasView& c, size_t index, const PictureRect& picture);
  // One part of the picture composed again: the scene copied into it, the canvases over it.
  void ComposePart(World& world, const RenderFrame& frame, const PixelRect& part, const PictureRect& layer,
                   bool hidden, bool whole, unsigned composeFbo);
  // Every canvas's vertices into the UI buffer, one after another (canvasBase_).
  void UploadCanvasVertices(const RenderFrame& frame);
  // The picture's pixels each UI draw covers (drawRects_), to leave out of the parts it misses.
  void MeasureCanvasDraws(const RenderFrame& frame);
  // True when a rectangle of the layer meets the part being composed (always, for one part).
  bool InPart(const PixelRect& r) const;
  // The picture is kept in two layers of the picture's size: the scene (multisampled) and the
  // composed picture (the scene resolved, the UI over it), unless it is composed in the window.
  // Remade at a new size; true then.
  bool EnsureLayers(int width, int height);
  // A rectangle of the picture in the scene layer's pixels, rounded outwards.
  PixelRect ToScene(const PixelRect& r) const;
  // The scissor, cut to the part of the picture being drawn again.
  void Scissor(int x, int y, int width, int height);
  // A canvas's models, each batch cut by the scissor to its clip rectangle.
  void DrawCanvasMeshes(World& world, const CanvasView& c, const std::vector<eng::DrawBatch>& batches,
                        const PictureRect& picture);
  void SyncGlyphAtlas(GlyphAtlas& atlas);
  void SetLitUniforms(const Program& p, const Mat4& viewProj);
  // The cleared picture of a view whose camera has a sky: a gradient from the horizon colour at
  // the bottom to the sky's top colour.
  void DrawSky(const RenderView& v);

  bool gles_ = true;
  Program lit_, shadow_, ui_;
  std::unordered_map<const Mesh*, GpuMesh> meshes_;
  TextureCache textures_;
  std::vector<unsigned> expiredTextures_;
  std::set<std::string> missingLogged_;
  std::unordered_map<const RenderTexture*, Target> targets_;
  unsigned white_ = 0, magenta_ = 0;
  unsigned sceneSampler_ = 0;  // the 3D models' texture filtering on a software rasterizer, else 0
  unsigned instanceVbo_ = 0;
  size_t instanceCapacity_ = 0;
  std::vector<float> instanceData_;
  std::vector<float> uploadedData_;  // what the instance buffer holds
  std::vector<Frustum> damageViews_;  // each screen view's frustum cut to the damaged part
  std::vector<PixelRect> occluders_;  // the frame's occluders in the layer's pixels
  std::vector<PixelRect> composeOccluders_;  // the same, with the canvas that draws each
  std::vector<int> composeOccluderCanvas_;
  // The scene's still part, kept apart (one sample a pixel, the scene layer's size): every
  // instance but those that moved lately, drawn once. A frame in which only those moved (a
  // character idling on a large board) copies it back under the damaged part and draws over it
  // only the movers and what their shadows fall on, not every tile behind them.
  struct KeptScene {
    unsigned fbo = 0, color = 0, depth = 0;
    int width = 0, height = 0;
    bool valid = false;
    // The layout of the frame's batches it follows (keys and instance counts), and which of
    // their instances moved since it was last laid out.
    std::vector<BatchKey> keys;
    std::vector<size_t> counts;
    std::vector<uint8_t> moving;
    size_t movingCount = 0;
    // Where the movers' shadows could fall when it was drawn, and the occluders it was drawn under.
    Aabb shade{};
    bool shaded = false;
    std::vector<PixelRect> occluders;
  } kept_;
  struct Run {
    size_t first = 0, count = 0;
  };
  std::vector<Run> keptRuns_;  // per batch of the frame: its still instances, to draw the kept scene
  // Per view into a texture, per batch: the instances inside its camera's view (a preview
  // camera sees one character, not every tile of a batch that reaches into its view).
  std::vector<std::vector<Run>> targetRuns_;
  bool keptPath_ = false;      // this frame draws the screen's scene over the kept one
  bool buildKept_ = false;     // and draws the kept one first
  Aabb shadeNow_{};            // where the movers' shadows can fall now
  bool shadedNow_ = false;
  // Decides, once the frame's instances are packed, whether the frame takes the kept scene.
  void PlanKept(const RenderFrame& frame, const PixelRect& damage, bool part);
  // Draws the still instances into the kept scene, all of it.
  void DrawKept(World& world, const RenderFrame& frame, const RenderView& v);
  std::vector<Mat4> screenViewProj_;
  bool wholeRuns_ = false;  // draw every instance of a batch (views into textures, canvases)
  unsigned shadowFbo_ = 0, shadowTex_ = 0;
  int shadowSize_ = kShadowMapSize;
  unsigned sceneFbo_ = 0, sceneColor_ = 0, sceneDepth_ = 0;
  unsigned composeFbo_ = 0, composeColor_ = 0, composeDepth_ = 0;
  int layerW_ = 0, layerH_ = 0, samples_ = 0;
  bool composeInWindow_ = false;
  bool inWindow_ = false;  // the layers were made for composing in the window
  // About 2 MB binned at most. Since the shadow map and the scene draw only what changed, a
  // frame's waits at this size cost no CPU time that window_bench can tell from 16000 triangles
  // (the home screen's and the play frame's), which held 2 MB more while playing the largest level.
  static constexpr size_t kBinnedTriangles = 4000;
  bool software_ = false;  // llvmpipe, softpipe or SwiftShader
  size_t binned_ = 0;      // triangles drawn since the last fence
  void* binnedFence_ = nullptr;  // the fence behind the last part handed to the rasterizer
  static constexpr uint64_t kFenceWait = 1000000000;  // ns: a second, then go on regardless
  // The scene layer has the picture's size divided by this (2 for moving pictures on a software
  // rasterizer, where every pixel shaded costs CPU time: a quarter of the pixels, scaled up
  // smoothly under the full-resolution UI).
  int sceneDivisor_ = 1;
  // The screen's view while its opaque models are drawn on a software rasterizer, else null.
  const Mat4* lodViewProj_ = nullptr;
  int sceneW_ = 0, sceneH_ = 0;
  PixelRect redraw_;  // the part of the picture drawn again this frame
  // The parts composed this frame (layer pixels), the one being composed, and the same parts in
  // the window's framebuffer.
  std::array<PixelRect, Damage::kMaxParts> parts_{}, windowParts_{};
  int partCount_ = 0, windowPartCount_ = 0;
  PixelRect part_;
  std::vector<size_t> canvasBase_;      // each canvas's first vertex in the UI buffer
  std::vector<PixelRect> drawRects_;    // per UI draw of the frame, in canvas order
  std::vector<size_t> canvasDrawBase_;  // each canvas's first draw in drawRects_
  bool shadowMapValid_ = false;
  uint64_t shadowCasters_ = 0;  // what the map was drawn from
  bool shadowsOn_ = false;
  Mat4 lightViewProj_;
  LightInfo light_;
  unsigned uiVao_ = 0, uiVbo_ = 0;
  unsigned skyVbo_ = 0, skyVao_ = 0;
  Vec3 eye_{};  // the camera of the view being drawn, for the soft shading
  size_t uiCapacity_ = 0;
  unsigned glyphTex_ = 0;
  uint64_t glyphGeneration_ = 0;
  int glyphHeight_ = 0;
  FrameStats stats_;
};

}  // namespace eng
