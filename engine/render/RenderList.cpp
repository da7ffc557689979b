/*
 * Turns the scene into a RenderFrame: batches of instances that share a mesh and material state,
 * plus the views and canvases that draw them. Build first recycles the old frame's storage, then
 * Walk descends from the roots, batching opaque renderers at once and setting aside transparent
 * ones, cameras and canvases. Cameras and canvases are then sorted and turned into views, which
 * refer to the shared opaque batches by index, so the walk must be complete before the first view
 * is made. Stats and Fingerprint summarise the finished frame.
 */
#include "engine/render/RenderList.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include "engine/core/World.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/UiDrawing.h"
#include "engine/scene/Node.h"
#include "engine/ui/RectMask.h"

namespace eng {

namespace {
const std::string* TextureOf(const Material& m) { return m.texture.empty() ? nullptr : &m.texture; }

// Two materials may hold equal addresses in different strings, so the text is compared when the
// pointers differ; no texture matches only no texture.
bool SameTexture(const std::string* a, const std::string* b) {
  if (!a || !b) return a == b;
  return a == b || *a == *b;
}

// The texture goes in by its text, not its pointer, because keys that compare equal must hash
// alike. The clip is left out here; the canvas code in Build mixes it in.
uint64_t HashKey(const BatchKey& k) {
  uint64_t h = std::hash<const void*>()(k.mesh);
  if (k.texture) h ^= std::hash<std::string>()(*k.texture) * 0x9E3779B97F4A7C15ull;
  h ^= (k.lit ? 1u : 0u) | (k.transparent ? 2u : 0u) | (k.castShadows ? 4u : 0u) | (k.soft ? 8u : 0u);
  return h;
}

BatchKey KeyOf(const MeshRenderer& r) {
  const Material& m = *r.sharedMaterial();
  // The key points at the string inside the material, so the material must outlive the frame and
  // keep its texture while the frame is in use.
  BatchKey k{r.mesh(), TextureOf(m), m.shader != "unlit" && m.shader != "soft", m.transparent, r.castShadows};
  k.soft = m.shader == "soft";
  return k;
}

RenderInstance InstanceOf(const MeshRenderer& r, const Mat4& model) {
  const Material& m = *r.sharedMaterial();
  RenderInstance i;
  i.model = model;
  i.color = m.color;
  i.uv[0] = m.textureScale.x;
  i.uv[1] = m.textureScale.y;
  i.uv[2] = m.textureOffset.x;
  i.uv[3] = m.textureOffset.y;
  i.emission = m.emission;
  return i;
}

// KeyOf and InstanceOf dereference the mesh or material without a test, so a renderer must pass
// here first.
bool Drawable(const MeshRenderer* r) {
  return r->enabled() && r->mesh() && r->sharedMaterial() && !r->mesh()->indices.empty();
}

// A stable sort that allocates nothing for the short lists of a frame (cameras, canvases, the
// models of one canvas); longer ones fall back to the library's.
template <class T, class Less>
void SortStable(std::vector<T>& v, Less less) {
  if (v.size() > 64) {
    std::stable_sort(v.begin(), v.end(), less);
    return;
  }
  // Insertion sort: an element moves only past strictly greater ones, so equal ones keep their
  // order.
  for (size_t i = 1; i < v.size(); ++i)
    for (size_t j = i; j > 0 && less(v[j], v[j - 1]); --j) std::swap(v[j], v[j - 1]);
}
}  // namespace

// The walk ends at the first slot of another generation, which counts as empty. emplace keeps at
// least half the slots empty, so there is one to reach even for an absent key.
const uint32_t* BatchIndex::find(uint64_t key) const {
  if (slots_.empty()) return nullptr;
  const size_t mask = slots_.size() - 1;
  for (size_t i = static_cast<size_t>(key * 0x9E3779B97F4A7C15ull >> 7) & mask;; i = (i + 1) & mask) {
    const Slot& s = slots_[i];
    if (s.generation != generation_) return nullptr;
    if (s.key == key) return &s.value;
  }
}

// Grows before the table would be more than half full: with 64 slots the 33rd key doubles it to
// 128. An existing key gets the new value and is not counted again.
void BatchIndex::emplace(uint64_t key, uint32_t value) {
  if ((used_ + 1) * 2 > slots_.size()) Grow();
  const size_t mask = slots_.size() - 1;
  for (size_t i = static_cast<size_t>(key * 0x9E3779B97F4A7C15ull >> 7) & mask;; i = (i + 1) & mask) {
    Slot& s = slots_[i];
    if (s.generation == generation_ && s.key != key) continue;
    if (s.generation != generation_) ++used_;
    s = Slot{key, value, generation_};
    return;
  }
}

void BatchIndex::Grow() {
  std::vector<Slot> old;
  old.swap(slots_);
  // The size starts at 64 and doubles, so it stays a power of two, which the mask in find and
  // emplace relies on. Keys are placed anew because their slot depends on the size.
  slots_.assign(std::max<size_t>(64, old.size() * 2), Slot{});
  const uint32_t live = generation_;
  used_ = 0;
  for (const Slot& s : old)
    if (s.generation == live) emplace(s.key, s.value);
}

// A recycled batch keeps the capacity of its instance list, so a frame like the last one needs few
// allocations.
DrawBatch RenderListBuilder::MakeBatch(const BatchKey& key) {
  if (spareBatches_.empty()) return DrawBatch{key, {}};
  DrawBatch b = std::move(spareBatches_.back());
  spareBatches_.pop_back();
  b.key = key;
  b.instances.clear();
  return b;
}

// Joins only the last batch, so the drawing order is kept: renderers with keys A, A, B, A give
// three batches, not two.
void RenderListBuilder::AppendMerged(std::vector<DrawBatch>& out, const MeshRenderer& r, int clip) {
  BatchKey k = KeyOf(r);
  k.clip = clip;
  if (out.empty() || !(out.back().key == k)) out.push_back(MakeBatch(k));
  out.back().instances.push_back(InstanceOf(r, r.node()->localToWorldMatrix()));
}

// Takes the old frame apart into the spare lists. The inner lists are emptied but keep their
// capacity; the other fields keep old values, so Build must set them again when it reuses a view
// or canvas.
void RenderListBuilder::Recycle(RenderFrame& out) {
  auto keep = [this](std::vector<DrawBatch>& batches) {
    for (auto& b : batches) spareBatches_.push_back(std::move(b));
    batches.clear();
  };
  keep(out.batches);
  for (auto& v : out.views) {
    keep(v.transparent);
    v.opaque.clear();
    spareViews_.push_back(std::move(v));
  }
  out.views.clear();
  for (auto& c : out.canvases) {
    keep(c.meshes);
    keep(c.meshesUnder);
    c.clips.clear();
    c.vertices.clear();
    c.draws.clear();
    spareCanvases_.push_back(std::move(c));
  }
  out.canvases.clear();
}

bool BatchKey::operator==(const BatchKey& o) const {
  return mesh == o.mesh && clip == o.clip && lit == o.lit && soft == o.soft && transparent == o.transparent &&
         castShadows == o.castShadows &&
         SameTexture(texture, o.texture);
}

// A batch counts once for each pass that draws it: 10 instances of a 12-triangle mesh that cast
// shadows and are seen by one camera make 2 draw calls, 20 instances and 240 triangles.
FrameStats RenderFrame::Stats() const {
  FrameStats s;
  auto add = [&s](const DrawBatch& b) {
    ++s.drawCalls;
    s.instances += static_cast<int>(b.instances.size());
    s.triangles += static_cast<int64_t>(b.key.mesh->indices.size() / 3) * static_cast<int64_t>(b.instances.size());
  };
  bool shadows = light.present && light.shadowStrength > 0 && hasCasters;
  if (shadows)
    for (const auto& b : batches)
      if (b.key.castShadows && !b.key.transparent) add(b);
  for (const auto& v : views) {
    for (uint32_t i : v.opaque) add(batches[i]);
    for (const auto& b : v.transparent) add(b);
  }
  for (const auto& c : canvases) {
    for (const auto& b : c.meshesUnder) add(b);
    for (const auto& b : c.meshes) add(b);
    s.drawCalls += static_cast<int>(c.draws.size());
    for (const auto& d : c.draws) s.triangles += d.vertexCount / 3;
  }
  return s;
}

namespace {
// A fast 64-bit hash of plain data, eight bytes at a time.
struct Hasher {
  uint64_t h = 0x84222325CBF29CE4ull;
  void Mix(uint64_t v) {
    h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    h *= 0xFF51AFD7ED558CCDull;
  }
  void Bytes(const void* data, size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    uint64_t v;
    for (; n >= 8; n -= 8, p += 8) {
      std::memcpy(&v, p, 8);
      Mix(v);
    }
    v = 0;
    // The last 0 to 7 bytes are padded with zeros and their number is mixed in, so a short tail
    // differs from the same tail with zero bytes after it. Eleven bytes take one full step and a
    // tail of 3.
    std::memcpy(&v, p, n);
    Mix(v ^ n);
  }
  template <class T>
  void Pod(const T& v) {
    Bytes(&v, sizeof v);
  }
  void Text(const std::string* s) {
    if (s) Bytes(s->data(), s->size());
    // No texture mixes in a value that no real length takes, which tells it from an empty text.
    Mix(s ? s->size() : ~0ull);
  }
  void Batch(const DrawBatch& b) {
    Mix(reinterpret_cast<uintptr_t>(b.key.mesh));
    Text(b.key.texture);
    Mix((b.key.lit ? 1 : 0) | (b.key.transparent ? 2 : 0) | (b.key.castShadows ? 4 : 0));
    Bytes(b.instances.data(), b.instances.size() * sizeof(RenderInstance));
  }
};
}  // namespace

// Everything is mixed in sequence, so order counts as well as content. Meshes and targets go in as
// addresses, so values can be compared only within one run of the program.
uint64_t RenderFrame::Fingerprint() const {
  Hasher h;
  for (const auto& b : batches) h.Batch(b);
  for (const auto& v : views) {
    h.Pod(v.view);
    h.Pod(v.proj);
    h.Pod(v.clearColor);
    h.Mix((v.clearColorBuffer ? 1 : 0) | (v.clearDepth ? 2 : 0));
    h.Mix(reinterpret_cast<uintptr_t>(v.target));
    h.Bytes(v.opaque.data(), v.opaque.size() * sizeof(uint32_t));
    for (const auto& b : v.transparent) h.Batch(b);
  }
  for (const auto& c : canvases) {
    h.Mix(static_cast<uint64_t>(c.sortingOrder));
    h.Pod(c.view);
    h.Pod(c.proj);
    for (const auto& b : c.meshes) h.Batch(b);
    h.Bytes(c.vertices.data(), c.vertices.size() * sizeof(UiVertex));
    for (const auto& d : c.draws) {
      // Packs three numbers into one: the kind from bit 0, the first vertex from bit 8 and the
      // vertex count from bit 36. They stay apart while the kind is below 256 and the first vertex
      // below 2^28.
      h.Mix(static_cast<uint64_t>(d.kind) | static_cast<uint64_t>(d.firstVertex) << 8 |
            static_cast<uint64_t>(d.vertexCount) << 36);
      h.Text(&d.sprite);
      h.Mix(reinterpret_cast<uintptr_t>(d.target));
    }
  }
  h.Mix(light.present);
  h.Pod(light.toLight);
  h.Pod(light.color);
  h.Pod(light.intensity);
  h.Pod(light.shadowStrength);
  h.Pod(light.ambient);
  return h.h;
}

// One unit is one unit of the reference resolution, with the origin in the middle: 1080 x 1920
// spans -540..540 by -960..960.
Mat4 CanvasProjection(const Canvas& c) {
  float w = c.referenceResolution.x * 0.5f, h = c.referenceResolution.y * 0.5f;
  return Mat4::Ortho(-w, w, -h, h, -2000, 2000);
}

// The index maps a hash to a position in `batches`, not to a pointer, because the vector moves its
// elements as it grows. `lastBatch_` may be left from an earlier frame, hence the bounds check and
// the key comparison before it is used.
void RenderListBuilder::AddRenderer(MeshRenderer* r, const Mat4& model, std::vector<DrawBatch>& batches,
                                    BatchIndex* index) {
  BatchKey k = KeyOf(*r);
  // Neighbouring renderers mostly share a batch (the parts of one digit, one tile's slabs).
  if (lastBatch_ < batches.size() && batches[lastBatch_].key == k) {
    batches[lastBatch_].instances.push_back(InstanceOf(*r, model));
    return;
  }
  uint64_t h = HashKey(k);
  // Open addressing on the hash: a collision of two different keys probes the next slot.
  for (;; ++h) {
    const uint32_t* at = index->find(h);
    if (!at) {
      index->emplace(h, static_cast<uint32_t>(batches.size()));
      lastBatch_ = batches.size();
      batches.push_back(MakeBatch(k));
      batches.back().instances.push_back(InstanceOf(*r, model));
      return;
    }
    DrawBatch& b = batches[*at];
    // Equal hashes do not prove equal keys, so the full key decides; otherwise the loop tries the
    // next hash, the same path by which the key was stored.
    if (b.key == k) {
      lastBatch_ = *at;
      b.instances.push_back(InstanceOf(*r, model));
      return;
    }
  }
}

// Carries the parent's matrix down, so each node's world matrix takes one product instead of a
// climb to the root. An inactive node ends the descent for its whole subtree.
void RenderListBuilder::Walk(Node* n, const Mat4& parent) {
  if (!n->activeInHierarchy()) return;
  const Mat4 m = parent * Mat4::TRS(n->localPosition(), n->localRotation(), n->localScale());
  for (const auto& c : n->components()) {
    // Canvases are looked for before other roles, so that nothing on a canvas's node is taken into
    // the scene, whatever the order of its components. A disabled canvas is passed over and its
    // subtree walked as scene.
    if (c->renderRole() != Component::RenderRole::Canvas || !c->enabled()) continue;
    canvases_.push_back(static_cast<Canvas*>(c.get()));  // the subtree is drawn with its canvas
    return;
  }
  for (const auto& c : n->components()) {
    Component* comp = c.get();
    if (!comp->enabled()) continue;
    const auto role = comp->renderRole();
    if (role == Component::RenderRole::MeshRenderer) {
      auto* r = static_cast<MeshRenderer*>(comp);
      if (!Drawable(r)) continue;
      if (r->sharedMaterial()->transparent) {
        transparent_.push_back(r);
      } else {
        AddRenderer(r, m, frame_->batches, &batchIndex_);
      }
      if (r->castShadows && !r->sharedMaterial()->transparent) {
        // The world box around the mesh's box: its centre moved, its half size through the
        // absolute rotation-and-scale part of the matrix (one transform instead of eight).
        const Mesh* mesh = r->mesh();
        Vec3 c = (mesh->boundsMin + mesh->boundsMax) * 0.5f, e = (mesh->boundsMax - mesh->boundsMin) * 0.5f;
        Vec3 wc = m.MultiplyPoint(c);
        // A box with half size 1 turned 45 degrees about y gets a half width of 0.707 + 0.707 =
        // 1.414 in x and z. The result always encloses the turned box, though it may be larger
        // than the mesh needs.
        Vec3 we{std::fabs(m.at(0, 0)) * e.x + std::fabs(m.at(0, 1)) * e.y + std::fabs(m.at(0, 2)) * e.z,
                std::fabs(m.at(1, 0)) * e.x + std::fabs(m.at(1, 1)) * e.y + std::fabs(m.at(1, 2)) * e.z,
                std::fabs(m.at(2, 0)) * e.x + std::fabs(m.at(2, 1)) * e.y + std::fabs(m.at(2, 2)) * e.z};
        Vec3 lo = wc - we, hi = wc + we;
        // The first caster sets the box, since the old corners mean nothing until then; later ones
        // only widen it.
        if (!frame_->hasCasters) {
          frame_->sceneMin = lo;
          frame_->sceneMax = hi;
          frame_->hasCasters = true;
        }
        frame_->sceneMin = {std::min(frame_->sceneMin.x, lo.x), std::min(frame_->sceneMin.y, lo.y),
                            std::min(frame_->sceneMin.z, lo.z)};
        frame_->sceneMax = {std::max(frame_->sceneMax.x, hi.x), std::max(frame_->sceneMax.y, hi.y),
                            std::max(frame_->sceneMax.z, hi.z)};
      }
    } else if (role == Component::RenderRole::Camera) {
      auto* cam = static_cast<Camera*>(comp);
      cameras_.push_back(cam);
    } else if (role == Component::RenderRole::Light && !frame_->light.present) {
      // The first enabled light met in scene order is used and later ones are ignored. It shines
      // along its node's +z, so the direction towards it is the negative.
      auto* l = static_cast<Light*>(comp);
      frame_->light.present = true;
      frame_->light.toLight = -(n->rotation() * Vec3{0, 0, 1});
      frame_->light.color = l->color;
      frame_->light.intensity = l->intensity;
      frame_->light.shadowStrength = std::clamp(l->shadowStrength, 0.0f, 1.0f);
      frame_->light.ambient = l->ambient;
      frame_->light.groundAmbient = l->groundAmbient.a > 0 ? l->groundAmbient : l->ambient;
    }
  }
  for (size_t i = 0; i < n->childCount(); ++i) Walk(n->GetChild(i), m);
}

// `out` should be the frame of the previous call, so that its storage can be reused; its old
// content is gone afterwards.
void RenderListBuilder::Build(World& world, float screenAspect, RenderFrame& out) {
  frame_ = &out;
  Recycle(out);
  out.light = LightInfo{};
  out.hasCasters = false;
  cameras_.clear();
  canvases_.clear();
  transparent_.clear();
  batchIndex_.clear();

  for (size_t i = 0; i < world.rootCount(); ++i) Walk(world.GetRoot(i), Mat4::Identity());

  // Cameras: those drawing into textures first, then by depth.
  SortStable(cameras_, [](const Camera* a, const Camera* b) {
    // Textures come first so that a camera on the screen can show what was drawn into them in the
    // same frame.
    bool at = a->targetTexture != nullptr, bt = b->targetTexture != nullptr;
    if (at != bt) return at;
    return a->depth < b->depth;
  });
  bool firstScreen = true;
  for (Camera* cam : cameras_) {
    RenderView v;
    if (!spareViews_.empty()) {
      v = std::move(spareViews_.back());
      spareViews_.pop_back();
    }
    float aspect = screenAspect;
    // A target without a height falls back to the screen's aspect instead of dividing by zero.
    if (cam->targetTexture && cam->targetTexture->height > 0)
      aspect = static_cast<float>(cam->targetTexture->width) / static_cast<float>(cam->targetTexture->height);
    v.view = cam->ViewMatrix();
    v.proj = cam->ProjectionMatrix(aspect);
    v.eye = cam->node()->position();
    v.clearColor = cam->clearColor;
    v.clearDepth = true;
    v.skyTop = cam->skyTop;
    v.target = cam->targetTexture.get();
    // The first camera on the screen always clears it; later ones may draw over.
    v.clearColorBuffer = !cam->clearDepthOnly || (firstScreen && !v.target);
    if (!v.target) firstScreen = false;
    // Every view draws all opaque batches; only the transparent order depends on the camera, so
    // those batches are made for each view.
    for (uint32_t i = 0; i < out.batches.size(); ++i) v.opaque.push_back(i);
    // Transparent renderers back to front along the camera's view direction.
    Vec3 fwd = cam->node()->forward();
    sortScratch_.clear();
    for (MeshRenderer* r : transparent_)
      sortScratch_.push_back({Dot(r->node()->position() - v.eye, fwd), static_cast<uint32_t>(sortScratch_.size()), r});
    // Scene order among equals, kept by the sequence number (std::sort allocates nothing).
    std::sort(sortScratch_.begin(), sortScratch_.end(),
              [](const Sorted& a, const Sorted& b) { return a.depth > b.depth || (a.depth == b.depth && a.seq < b.seq); });
    for (const auto& s : sortScratch_) AppendMerged(v.transparent, *s.r);
    out.views.push_back(std::move(v));
  }

  // Canvases in sorting order (scene order among equals), each with its own meshes and UI.
  SortStable(canvases_, [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  for (Canvas* c : canvases_) {
    CanvasView cv;
    if (!spareCanvases_.empty()) {
      cv = std::move(spareCanvases_.back());
      spareCanvases_.pop_back();
    }
    cv.sortingOrder = c->sortingOrder;
    cv.proj = CanvasProjection(*c);
    cv.view = c->node()->localToWorldMatrix().Inverse();
    cv.eye = c->node()->position() + c->node()->rotation() * Vec3{0, 0, -1000};
    // The UI first: it lays the canvas out, which places the models inside it and their masks.
    canvasScratch_.clear();
    canvasIndex_.clear();
    BuildCanvasUi(world, *c, cv, &canvasScratch_);
    SortStable(canvasScratch_, [](const CanvasMeshRef& a, const CanvasMeshRef& b) {
      return a.renderer->sortingOrder < b.renderer->sortingOrder;
    });
    for (const CanvasMeshRef& ref : canvasScratch_) {
      MeshRenderer* r = ref.renderer;
      if (!Drawable(r)) continue;
      const int clip = ref.clip;
      // Renderers with a negative sorting order go into a list of their own, and the sort above
      // has put them first.
      auto& batches = r->sortingOrder < 0 ? cv.meshesUnder : cv.meshes;
      if (r->sharedMaterial()->transparent) {
        AppendMerged(batches, *r, clip);  // blended: kept in order
        continue;
      }
      // Opaque models are depth-tested, so their order does not matter: the parts of the
      // characters of every row of a list share one batch per part.
      BatchKey k = KeyOf(*r);
      k.clip = clip;
      // Both lists share one index, so the clip and the choice of list are mixed into the hash to
      // keep their entries mostly apart.
      uint64_t h = HashKey(k) ^ (static_cast<uint64_t>(clip + 1) * 0xC2B2AE3D27D4EB4Full) ^ (r->sortingOrder < 0 ? 1 : 0);
      RenderInstance inst = InstanceOf(*r, r->node()->localToWorldMatrix());
      for (;; ++h) {
        const uint32_t* at = canvasIndex_.find(h);
        if (!at) {
          canvasIndex_.emplace(h, static_cast<uint32_t>(batches.size()));
          batches.push_back(MakeBatch(k));
          batches.back().instances.push_back(inst);
          break;
        }
        // A position found here may belong to the other list, so it is checked against this list's
        // size before the key is compared; on a mismatch the next hash is tried.
        if (*at < batches.size() && batches[*at].key == k) {
          batches[*at].instances.push_back(inst);
          break;
        }
      }
    }
    out.canvases.push_back(std::move(cv));
  }
  frame_ = nullptr;
}

}  // namespace eng
