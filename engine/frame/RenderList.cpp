#include "engine/frame/RenderList.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include "engine/core/World.h"
#include "engine/frame/UiDrawing.h"
#include "engine/render/RenderComponents.h"
#include "engine/scene/Node.h"
#include "engine/text/Font.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectMask.h"

namespace eng {

namespace {
// How much larger than the fitted box the light's camera is made, so that it can be kept while
// the view glides.
constexpr float kLightMargin = 1.25f;

const std::string* TextureOf(const Material& m) { return m.texture.empty() ? nullptr : &m.texture; }

bool SameTexture(const std::string* a, const std::string* b) {
  if (!a || !b) return a == b;
  return a == b || *a == *b;
}

uint64_t HashKey(const BatchKey& k) {
  uint64_t h = std::hash<const void*>()(k.mesh);
  if (k.texture) h ^= std::hash<std::string>()(*k.texture) * 0x9E3779B97F4A7C15ull;
  h ^= (k.lit ? 1u : 0u) | (k.transparent ? 2u : 0u) | (k.castShadows ? 4u : 0u) | (k.soft ? 8u : 0u);
  return h;
}

// `mesh`: the renderer's mesh as drawn (its coarse version below a CoarseMeshes).
BatchKey KeyOf(const MeshRenderer& r, const Mesh* mesh) {
  const Material& m = *r.sharedMaterial();
  BatchKey k{mesh, TextureOf(m), m.shader != "unlit" && m.shader != "soft", m.transparent, r.castShadows};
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
  for (size_t i = 1; i < v.size(); ++i)
    for (size_t j = i; j > 0 && less(v[j], v[j - 1]); --j) std::swap(v[j], v[j - 1]);
}
}  // namespace

const uint32_t* BatchIndex::find(uint64_t key) const {
  if (slots_.empty()) return nullptr;
  const size_t mask = slots_.size() - 1;
  for (size_t i = static_cast<size_t>(key * 0x9E3779B97F4A7C15ull >> 7) & mask;; i = (i + 1) & mask) {
    const Slot& s = slots_[i];
    if (s.generation != generation_) return nullptr;
    if (s.key == key) return &s.value;
  }
}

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
  slots_.assign(std::max<size_t>(64, old.size() * 2), Slot{});
  const uint32_t live = generation_;
  used_ = 0;
  for (const Slot& s : old)
    if (s.generation == live) emplace(s.key, s.value);
}

DrawBatch RenderListBuilder::MakeBatch(const BatchKey& key) {
  if (spareBatches_.empty()) return DrawBatch{key, {}};
  // The spare that held this key last frame has the capacity the batch needs: taken back by key,
  // a batch keeps its storage when effects come and go and the batches change order or number.
  // The spares are the last frame's batches, a few dozen, so the search is short.
  size_t pick = spareBatches_.size() - 1;
  for (size_t i = pick + 1; i-- > 0;)
    if (spareBatches_[i].key == key) {
      pick = i;
      break;
    }
  DrawBatch b = std::move(spareBatches_[pick]);
  if (pick + 1 != spareBatches_.size()) spareBatches_[pick] = std::move(spareBatches_.back());
  spareBatches_.pop_back();
  b.key = key;
  b.instances.clear();
  b.bounds.clear();
  return b;
}

void RenderListBuilder::AppendMerged(std::vector<DrawBatch>& out, const MeshRenderer& r, int clip) {
  BatchKey k = KeyOf(r, r.mesh());
  k.clip = clip;
  if (out.empty() || !(out.back().key == k)) out.push_back(MakeBatch(k));
  out.back().instances.push_back(InstanceOf(r, r.node()->localToWorldMatrix()));
}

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
    c.opaque.clear();
    spareCanvases_.push_back(std::move(c));
  }
  out.canvases.clear();
  out.occluders.clear();
}

bool BatchKey::operator==(const BatchKey& o) const {
  return mesh == o.mesh && clip == o.clip && lit == o.lit && soft == o.soft && transparent == o.transparent &&
         castShadows == o.castShadows &&
         SameTexture(texture, o.texture);
}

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
    if (n != 0) std::memcpy(&v, p, n);  // an empty span may come with a null pointer
    Mix(v ^ n);
  }
  template <class T>
  void Pod(const T& v) {
    Bytes(&v, sizeof v);
  }
  void Text(const std::string* s) {
    if (s) Bytes(s->data(), s->size());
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

void Aabb::Grow(const Aabb& o) {
  min = {std::min(min.x, o.min.x), std::min(min.y, o.min.y), std::min(min.z, o.min.z)};
  max = {std::max(max.x, o.max.x), std::max(max.y, o.max.y), std::max(max.z, o.max.z)};
}

Frustum Frustum::Of(const Mat4& vp) {
  Frustum f;
  // Each plane is the last row of the matrix plus or minus one of the first three.
  for (int i = 0; i < 6; ++i) {
    const int row = i / 2;
    const float sign = i % 2 ? -1.0f : 1.0f;
    float len = 0;
    for (int c = 0; c < 4; ++c) {
      f.planes[i][c] = vp.at(3, c) + sign * vp.at(row, c);
      if (c < 3) len += f.planes[i][c] * f.planes[i][c];
    }
    len = std::sqrt(len);
    if (len > 0)
      for (float& x : f.planes[i]) x /= len;
  }
  return f;
}

bool Frustum::Intersects(const Aabb& b) const {
  const Vec3 c = (b.min + b.max) * 0.5f, e = (b.max - b.min) * 0.5f;
  for (const auto& p : planes) {
    const float d = p[0] * c.x + p[1] * c.y + p[2] * c.z + p[3];
    const float r = std::fabs(p[0]) * e.x + std::fabs(p[1]) * e.y + std::fabs(p[2]) * e.z;
    if (d + r < 0) return false;
  }
  return true;
}

Aabb WorldBox(const Mesh& mesh, const Mat4& m) {
  // The box's centre moved, its half size through the absolute rotation-and-scale part of the
  // matrix (one transform instead of eight).
  const Vec3 c = (mesh.boundsMin + mesh.boundsMax) * 0.5f, e = (mesh.boundsMax - mesh.boundsMin) * 0.5f;
  const Vec3 wc = m.MultiplyPoint(c);
  const Vec3 we{std::fabs(m.at(0, 0)) * e.x + std::fabs(m.at(0, 1)) * e.y + std::fabs(m.at(0, 2)) * e.z,
                std::fabs(m.at(1, 0)) * e.x + std::fabs(m.at(1, 1)) * e.y + std::fabs(m.at(1, 2)) * e.z,
                std::fabs(m.at(2, 0)) * e.x + std::fabs(m.at(2, 1)) * e.y + std::fabs(m.at(2, 2)) * e.z};
  return {wc - we, wc + we};
}

Aabb ShadowSweep(const Aabb& box, Vec3 toLight, float floorY) {
  Aabb out = box;
  if (toLight.y <= 0.05f) {  // a grazing light: shadows reach too far to bound
    out.min = {-1e30f, floorY, -1e30f};
    out.max = {1e30f, box.max.y, 1e30f};
    return out;
  }
  const float drop = std::max(0.0f, box.max.y - floorY) / toLight.y;
  Aabb moved{box.min - toLight * drop, box.max - toLight * drop};
  out.Grow(moved);
  return out;
}

void PixelRect::Grow(const PixelRect& o) {
  if (o.empty()) return;
  if (empty()) {
    *this = o;
    return;
  }
  x0 = std::min(x0, o.x0), y0 = std::min(y0, o.y0), x1 = std::max(x1, o.x1), y1 = std::max(y1, o.y1);
}

namespace {
int64_t Area(const PixelRect& r) { return r.empty() ? 0 : int64_t{r.x1 - r.x0} * (r.y1 - r.y0); }
PixelRect Around(PixelRect a, const PixelRect& b) {
  a.Grow(b);
  return a;
}
// Two parts are composed as one when the rectangle around both costs at most this many pixels more
// than the two: about what a draw that reaches a part costs again in a part of its own.
constexpr int64_t kPartSlack = 96 * 96;
}  // namespace

void Damage::AddPart(const PixelRect& in) {
  if (in.empty()) return;
  PixelRect r = in;
  for (bool merged = true; merged;) {
    merged = false;
    for (int i = 0; i < partCount; ++i)
      if (Area(Around(parts[i], r)) <= Area(parts[i]) + Area(r) + kPartSlack) {
        r.Grow(parts[i]);
        parts[i] = parts[--partCount];
        merged = true;
        break;
      }
    if (!merged && partCount == kMaxParts) {
      int best = 0;
      int64_t cost = INT64_MAX;
      for (int i = 0; i < partCount; ++i)
        if (const int64_t c = Area(Around(parts[i], r)) - Area(parts[i]); c < cost) cost = c, best = i;
      r.Grow(parts[best]);
      parts[best] = parts[--partCount];
      merged = true;
    }
  }
  parts[partCount++] = r;
}

PixelRect Damage::PartsBounds() const {
  PixelRect r;
  for (int i = 0; i < partCount; ++i) r.Grow(parts[i]);
  return r;
}

namespace {
// The box of the part of a view that lies between two heights: where it can see casters and
// their shadows. Empty when it sees none of that slab.
bool SlabSeen(const Mat4& viewProj, float lowY, float highY, Aabb& out) {
  Mat4 inv = viewProj.Inverse();
  Vec3 corner[8];
  for (int i = 0; i < 8; ++i)
    corner[i] = inv.MultiplyPoint({i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 4 ? 1.0f : -1.0f});
  static constexpr int kEdges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                                        {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
  bool any = false;
  auto add = [&](Vec3 p) {
    if (!any) out = {p, p};
    out.Grow({p, p});
    any = true;
  };
  for (const Vec3& p : corner)
    if (p.y >= lowY && p.y <= highY) add(p);
  for (const auto& e : kEdges) {
    const Vec3 a = corner[e[0]], b = corner[e[1]];
    for (float y : {lowY, highY})
      if ((a.y - y) * (b.y - y) < 0) add(a + (b - a) * ((y - a.y) / (b.y - a.y)));
  }
  return any;
}

Aabb Intersection(const Aabb& a, const Aabb& b) {
  return {{std::max(a.min.x, b.min.x), std::max(a.min.y, b.min.y), std::max(a.min.z, b.min.z)},
          {std::min(a.max.x, b.max.x), std::min(a.max.y, b.max.y), std::min(a.max.z, b.max.z)}};
}
}  // namespace

void RenderListBuilder::Cull(const std::vector<Frustum>& views) {
  RenderFrame& f = *frame_;
  const bool shadows = f.light.present && f.light.shadowStrength > 0;
  Aabb casters{};
  size_t kept = 0;
  for (size_t bi = 0; bi < f.batches.size(); ++bi) {
    DrawBatch& b = f.batches[bi];
    const bool caster = shadows && b.key.castShadows;
    size_t keep = 0;
    for (size_t i = 0; i < b.instances.size(); ++i) {
      const Aabb box = b.bounds[i];
      // A caster counts as seen when its shadow may fall in view.
      const Aabb reach = caster ? ShadowSweep(box, f.light.toLight, f.shadowFloor) : box;
      bool seen = false;
      for (const Frustum& v : views)
        if (v.Intersects(reach)) {
          seen = true;
          break;
        }
      if (!seen) {
        ++f.culled;
        continue;
      }
      if (keep != i) {
        b.instances[keep] = b.instances[i];
        b.bounds[keep] = box;
      }
      if (keep == 0) b.box = box;
      b.box.Grow(box);
      if (caster) {
        if (!f.hasCasters) casters = box;
        casters.Grow(box);
        f.hasCasters = true;
      }
      ++keep;
    }
    b.instances.resize(keep);
    b.bounds.resize(keep);
    if (keep == 0) {
      spareBatches_.push_back(std::move(b));
      continue;
    }
    if (kept != bi) f.batches[kept] = std::move(b);
    ++kept;
  }
  f.batches.resize(kept, DrawBatch{});
  if (!f.hasCasters) return;

  // The shadow map covers what the cameras see of the casters' height range (and what lies
  // towards the light from there, whose shadows fall into it), not every caster of the world.
  Aabb seenSlab{};
  bool anySlab = false;
  for (Camera* cam : cameras_) {
    if (!cam->drawsScene) continue;
    float aspect = 1;
    if (cam->targetTexture && cam->targetTexture->height > 0)
      aspect = static_cast<float>(cam->targetTexture->width) / static_cast<float>(cam->targetTexture->height);
    else
      aspect = screenAspect_;
    Aabb slab;
    if (!SlabSeen(cam->ProjectionMatrix(aspect) * cam->ViewMatrix(), f.shadowFloor, casters.max.y, slab)) continue;
    // Up the light from the seen ground: the casters whose shadows reach it.
    if (f.light.toLight.y > 0.05f) {
      const float rise = (casters.max.y - f.shadowFloor) / f.light.toLight.y;
      slab.Grow({slab.min + f.light.toLight * rise, slab.max + f.light.toLight * rise});
    }
    if (!anySlab) seenSlab = slab;
    seenSlab.Grow(slab);
    anySlab = true;
  }
  Aabb fit = anySlab ? Intersection(casters, seenSlab) : casters;
  if (fit.max.x < fit.min.x || fit.max.y < fit.min.y || fit.max.z < fit.min.z) fit = casters;
  f.sceneMin = fit.min;
  f.sceneMax = fit.max;

  // An orthographic light camera around the fitted box's bounding sphere, with a margin. It is
  // kept while its sphere still holds the fitted one and is not much larger: a camera that
  // glides along the board moves it only now and then, and the map is not drawn again every
  // frame. A new one has its size in steps and its centre in whole texels, so the map does not
  // shimmer.
  Vec3 dir = -f.light.toLight;
  Vec3 up = std::fabs(dir.y) > 0.99f ? Vec3{0, 0, 1} : Vec3{0, 1, 0};
  Quat rot = Quat::LookRotation(dir, up);
  const float need = std::max((fit.max - fit.min).Length() * 0.5f, 0.5f);
  const Vec3 c = (fit.min + fit.max) * 0.5f;
  LightFit& fitted = lightFit_;
  const bool keep = fitted.valid && fitted.dir == dir && need >= fitted.radius * 0.5f &&
                    (c - fitted.centre).Length() + need <= fitted.radius;
  if (!keep) {
    float r = need * kLightMargin;
    r = 0.5f * std::exp2(std::ceil(std::log2(r / 0.5f) * 4) / 4);
    const float texel = 2 * r / static_cast<float>(kShadowMapSize);
    const Vec3 ax = rot * Vec3{1, 0, 0}, ay = rot * Vec3{0, 1, 0}, az = rot * Vec3{0, 0, 1};
    auto snap = [](float v, float step) { return std::round(v / step) * step; };
    fitted = {true, dir, ax * snap(Dot(c, ax), texel) + ay * snap(Dot(c, ay), texel) + az * snap(Dot(c, az), r * 0.25f),
            r};
  }
  const float r = fitted.radius;
  const Vec3 cs = fitted.centre;
  Mat4 lightWorld = Mat4::TRS(cs - dir * (r * 2), rot, Vec3::One());
  f.lightViewProj = Mat4::Ortho(-r, r, -r, r, r * 0.5f, r * 3.5f) * lightWorld.Inverse();
}

namespace {
// An opaque plain rectangle of the canvas that reaches every edge of the picture: two triangles
// whose areas add up to the rectangle around them, or an opaque picture's rectangle.
bool FillsPicture(const CanvasView& c) {
  constexpr float kEdge = 1 - 1e-3f;
  for (const Rect& r : c.opaque) {
    const Vec3 a = c.proj.MultiplyPoint({r.x, r.y, 0}), b = c.proj.MultiplyPoint({r.x + r.width, r.y + r.height, 0});
    if (std::min(a.x, b.x) <= -kEdge && std::min(a.y, b.y) <= -kEdge && std::max(a.x, b.x) >= kEdge &&
        std::max(a.y, b.y) >= kEdge)
      return true;
  }
  for (const UiDraw& d : c.draws) {
    if (d.kind != UiTexture::White) continue;
    const size_t end = std::min<size_t>(d.firstVertex + d.vertexCount, c.vertices.size());
    for (size_t q = d.firstVertex; q + 6 <= end; q += 6) {
      Vec3 p[6];
      float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
      bool opaque = true;
      for (int k = 0; k < 6; ++k) {
        const UiVertex& v = c.vertices[q + k];
        opaque = opaque && v.color.a >= kEdge;
        p[k] = c.proj.MultiplyPoint({v.x, v.y, 0});
        x0 = std::min(x0, p[k].x), x1 = std::max(x1, p[k].x), y0 = std::min(y0, p[k].y), y1 = std::max(y1, p[k].y);
      }
      if (!opaque || x0 > -kEdge || y0 > -kEdge || x1 < kEdge || y1 < kEdge) continue;
      auto area = [&](int a) {
        return std::fabs((p[a + 1].x - p[a].x) * (p[a + 2].y - p[a].y) - (p[a + 2].x - p[a].x) * (p[a + 1].y - p[a].y)) *
               0.5f;
      };
      if (area(0) + area(3) >= (x1 - x0) * (y1 - y0) * 0.999f) return true;
    }
  }
  return false;
}
}  // namespace

Mat4 CanvasProjection(const Canvas& c) {
  // The canvas is its reference resolution grown to the screen's shape.
  const Vec2 size = c.rootCanvas()->size();
  float w = size.x * 0.5f, h = size.y * 0.5f;
  return Mat4::Ortho(-w, w, -h, h, -2000, 2000);
}

void RenderListBuilder::AddRenderer(MeshRenderer* r, const Mesh* mesh, const Mat4& model, const Aabb& box,
                                    std::vector<DrawBatch>& batches, BatchIndex* index) {
  BatchKey k = KeyOf(*r, mesh);
  // Neighbouring renderers mostly share a batch (the parts of one digit, one tile's slabs).
  if (lastBatch_ < batches.size() && batches[lastBatch_].key == k) {
    batches[lastBatch_].instances.push_back(InstanceOf(*r, model));
    batches[lastBatch_].bounds.push_back(box);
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
      batches.back().bounds.push_back(box);
      return;
    }
    DrawBatch& b = batches[*at];
    if (b.key == k) {
      lastBatch_ = *at;
      b.instances.push_back(InstanceOf(*r, model));
      b.bounds.push_back(box);
      return;
    }
  }
}

void RenderListBuilder::Walk(Node* n, const Mat4& parent, bool coarse) {
  if (!n->activeInHierarchy()) return;
  const Mat4 m = parent * Mat4::TRS(n->localPosition(), n->localRotation(), n->localScale());
  for (const auto& c : n->components()) {
    if (!c->enabled()) continue;
    if (c->renderRole() == Component::RenderRole::CoarseMeshes) coarse = true;
    if (c->renderRole() != Component::RenderRole::Canvas) continue;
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
        continue;
      }
      const Mesh* mesh = coarse ? r->coarseMesh() : r->mesh();
      const Aabb box = WorldBox(*mesh, m);
      AddRenderer(r, mesh, m, box, frame_->batches, &batchIndex_);
      if (r->castShadows) {
        frame_->shadowFloor = anyCaster_ ? std::min(frame_->shadowFloor, box.min.y) : box.min.y;
        anyCaster_ = true;
      }
    } else if (role == Component::RenderRole::Camera) {
      auto* cam = static_cast<Camera*>(comp);
      if (!cam->awaitsTarget()) cameras_.push_back(cam);
    } else if (role == Component::RenderRole::Light && !frame_->light.present) {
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
  for (size_t i = 0; i < n->childCount(); ++i) Walk(n->GetChild(i), m, coarse);
}

void RenderListBuilder::Build(World& world, float screenAspect, RenderFrame& out) {
  // The glyph atlas starts small and grows as texts need glyphs: text laid out before it grew
  // points into it with the old height, so the frame is built again (growth is rare and happens
  // on the frames that first show many new glyphs).
  Font& font = world.Single<Fonts>().Default();
  const int height = font.atlas().height();
  BuildOnce(world, screenAspect, out);
  if (font.atlas().height() != height) BuildOnce(world, screenAspect, out);
  // The frame's texts are laid out and their glyphs in the atlas: what the font read of its
  // file for them is not needed again.
  font.ReleaseFilePages();
}

void RenderListBuilder::BuildOnce(World& world, float screenAspect, RenderFrame& out) {
  frame_ = &out;
  screenAspect_ = screenAspect;
  Recycle(out);
  out.light = LightInfo{};
  out.hasCasters = false;
  out.culled = 0;
  out.cover = -1;
  out.shadowFloor = 0;
  anyCaster_ = false;
  cameras_.clear();
  canvases_.clear();
  transparent_.clear();
  batchIndex_.clear();

  for (size_t i = 0; i < world.rootCount(); ++i) Walk(world.GetRoot(i), Mat4::Identity(), false);

  // Cameras: those drawing into textures first, then by depth.
  SortStable(cameras_, [](const Camera* a, const Camera* b) {
    bool at = a->targetTexture != nullptr, bt = b->targetTexture != nullptr;
    if (at != bt) return at;
    return a->depth < b->depth;
  });
  auto aspectOf = [screenAspect](const Camera* cam) {
    if (cam->targetTexture && cam->targetTexture->height > 0)
      return static_cast<float>(cam->targetTexture->width) / static_cast<float>(cam->targetTexture->height);
    return screenAspect;
  };
  frustums_.clear();
  for (Camera* cam : cameras_)
    if (cam->drawsScene) frustums_.push_back(Frustum::Of(cam->ProjectionMatrix(aspectOf(cam)) * cam->ViewMatrix()));
  Cull(frustums_);
  bool firstScreen = true;
  size_t viewIndex = 0;
  for (Camera* cam : cameras_) {
    RenderView v;
    if (!spareViews_.empty()) {
      v = std::move(spareViews_.back());
      spareViews_.pop_back();
    }
    const float aspect = aspectOf(cam);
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
    if (!cam->drawsScene) {  // a camera that only hosts canvases
      out.views.push_back(std::move(v));
      continue;
    }
    const Frustum& seen = frustums_[viewIndex++];
    for (uint32_t i = 0; i < out.batches.size(); ++i)
      if (seen.Intersects(out.batches[i].box)) v.opaque.push_back(i);
    // Transparent renderers back to front along the camera's view direction.
    Vec3 fwd = cam->node()->forward();
    sortScratch_.clear();
    for (MeshRenderer* r : transparent_) {
      if (!seen.Intersects(WorldBox(*r->mesh(), r->node()->localToWorldMatrix()))) continue;
      sortScratch_.push_back({Dot(r->node()->position() - v.eye, fwd), static_cast<uint32_t>(sortScratch_.size()), r});
    }
    // Scene order among equals, kept by the sequence number (std::sort allocates nothing).
    std::sort(sortScratch_.begin(), sortScratch_.end(),
              [](const Sorted& a, const Sorted& b) { return a.depth > b.depth || (a.depth == b.depth && a.seq < b.seq); });
    for (const auto& s : sortScratch_) {
      AppendMerged(v.transparent, *s.r);
      const Aabb box = WorldBox(*s.r->mesh(), v.transparent.back().instances.back().model);
      v.transparent.back().bounds.push_back(box);
    }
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
      auto& batches = r->sortingOrder < 0 ? cv.meshesUnder : cv.meshes;
      if (r->sharedMaterial()->transparent) {
        AppendMerged(batches, *r, clip);  // blended: kept in order
        batches.back().bounds.push_back(WorldBox(*r->mesh(), batches.back().instances.back().model));
        continue;
      }
      // Opaque models are depth-tested, so their order does not matter: the parts of the
      // characters of every row of a list share one batch per part.
      const Mesh* mesh = ref.coarse ? r->coarseMesh() : r->mesh();
      BatchKey k = KeyOf(*r, mesh);
      k.clip = clip;
      uint64_t h = HashKey(k) ^ (static_cast<uint64_t>(clip + 1) * 0xC2B2AE3D27D4EB4Full) ^ (r->sortingOrder < 0 ? 1 : 0);
      RenderInstance inst = InstanceOf(*r, r->node()->localToWorldMatrix());
      const Aabb box = WorldBox(*mesh, inst.model);  // what a change of it touches
      for (;; ++h) {
        const uint32_t* at = canvasIndex_.find(h);
        if (!at) {
          canvasIndex_.emplace(h, static_cast<uint32_t>(batches.size()));
          batches.push_back(MakeBatch(k));
          batches.back().instances.push_back(inst);
          batches.back().bounds.push_back(box);
          break;
        }
        if (*at < batches.size() && batches[*at].key == k) {
          batches[*at].instances.push_back(inst);
          batches[*at].bounds.push_back(box);
          break;
        }
      }
    }
    out.canvases.push_back(std::move(cv));
  }
  for (size_t i = out.canvases.size(); i-- > 0;)
    if (FillsPicture(out.canvases[i])) {
      out.cover = static_cast<int>(i);
      break;
    }
  // Every canvas draws over the scene: the opaque rectangles of all of them hide it.
  for (size_t i = 0; i < out.canvases.size(); ++i) {
    const CanvasView& c = out.canvases[i];
    for (const Rect& r : c.opaque) {
      const Vec3 a = c.proj.MultiplyPoint({r.x, r.y, 0}), b = c.proj.MultiplyPoint({r.x + r.width, r.y + r.height, 0});
      out.occluders.push_back(
          {{std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)}, static_cast<int>(i)});
    }
  }
  frame_ = nullptr;
}

}  // namespace eng

namespace eng {

namespace {
// Keys compared without reading the texture names: the last frame's may point into materials
// that are gone. Equal pointers mean the same texture; different ones are taken as a change.
bool SameKeyNoDeref(const BatchKey& a, const BatchKey& b) {
  return a.mesh == b.mesh && a.texture == b.texture && a.clip == b.clip && a.lit == b.lit && a.soft == b.soft &&
         a.transparent == b.transparent && a.castShadows == b.castShadows;
}
template <class T>
bool SameBytes(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}
// Two stretches of a vector compared byte for byte; empty vectors may hold null pointers.
template <class T>
bool SameItems(const std::vector<T>& a, const std::vector<T>& b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}
PixelRect Clipped(PixelRect r, int w, int h) {
  r.x0 = std::clamp(r.x0, 0, w), r.x1 = std::clamp(r.x1, 0, w);
  r.y0 = std::clamp(r.y0, 0, h), r.y1 = std::clamp(r.y1, 0, h);
  return r.empty() ? PixelRect{} : r;
}
constexpr int kMarginPx = 3;  // smoothed edges and filtering reach a little past a shape
}  // namespace

void OccluderPixels(const RenderFrame& f, int w, int h, std::vector<PixelRect>& out, std::vector<int>* canvases) {
  constexpr int kInset = 4;  // two scene pixels where the scene is drawn at half the resolution
  out.clear();
  if (canvases) canvases->clear();
  for (const RenderFrame::Occluder& o : f.occluders) {
    const Rect& r = o.rect;
    PixelRect p{static_cast<int>(std::ceil((r.x * 0.5f + 0.5f) * w)) + kInset,
                static_cast<int>(std::ceil((r.y * 0.5f + 0.5f) * h)) + kInset,
                static_cast<int>(std::floor(((r.x + r.width) * 0.5f + 0.5f) * w)) - kInset,
                static_cast<int>(std::floor(((r.y + r.height) * 0.5f + 0.5f) * h)) - kInset};
    if (p.empty()) continue;
    out.push_back(p);
    if (canvases) canvases->push_back(o.canvas);
  }
}

bool ScreenRect(const Mat4& vp, const Aabb& box, int w, int h, PixelRect& out) {
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  for (int i = 0; i < 8; ++i) {
    const float p[3] = {i & 1 ? box.max.x : box.min.x, i & 2 ? box.max.y : box.min.y, i & 4 ? box.max.z : box.min.z};
    float clip[4];
    for (int r = 0; r < 4; ++r) clip[r] = vp.at(r, 0) * p[0] + vp.at(r, 1) * p[1] + vp.at(r, 2) * p[2] + vp.at(r, 3);
    if (clip[3] <= 1e-4f) return false;
    x0 = std::min(x0, clip[0] / clip[3]), x1 = std::max(x1, clip[0] / clip[3]);
    y0 = std::min(y0, clip[1] / clip[3]), y1 = std::max(y1, clip[1] / clip[3]);
  }
  out = {static_cast<int>(std::floor((x0 * 0.5f + 0.5f) * w)), static_cast<int>(std::floor((y0 * 0.5f + 0.5f) * h)),
         static_cast<int>(std::ceil((x1 * 0.5f + 0.5f) * w)), static_cast<int>(std::ceil((y1 * 0.5f + 0.5f) * h))};
  return true;
}

bool Occluded(const PixelRect& r, const std::vector<PixelRect>& occluders) {
  for (const PixelRect& o : occluders)
    if (o.x0 <= r.x0 && o.y0 <= r.y0 && o.x1 >= r.x1 && o.y1 >= r.y1) return true;
  return false;
}

PixelRect Uncovered(PixelRect r, const std::vector<PixelRect>& occluders) {
  // A cut can make another occluder reach across the rest: go round until nothing changes.
  for (bool cut = true; cut && !r.empty();) {
    cut = false;
    for (const PixelRect& o : occluders) {
      if (o.x0 <= r.x0 && o.x1 >= r.x1) {
        if (o.y0 <= r.y0 && o.y1 > r.y0) r.y0 = o.y1, cut = true;
        else if (o.y1 >= r.y1 && o.y0 < r.y1) r.y1 = o.y0, cut = true;
      }
      if (o.y0 <= r.y0 && o.y1 >= r.y1) {
        if (o.x0 <= r.x0 && o.x1 > r.x0) r.x0 = o.x1, cut = true;
        else if (o.x1 >= r.x1 && o.x0 < r.x1) r.x1 = o.x0, cut = true;
      }
      if (r.empty()) return {};
    }
  }
  return r.empty() ? PixelRect{} : r;
}

bool DamageTracker::LightAlike(const RenderFrame& f) const {
  const RenderFrame& l = last_;
  const LightInfo &a = f.light, &b = l.light;
  if (a.present != b.present || !SameBytes(a.toLight, b.toLight) || !SameBytes(a.color, b.color) ||
      a.intensity != b.intensity || a.shadowStrength != b.shadowStrength || !SameBytes(a.ambient, b.ambient) ||
      !SameBytes(a.groundAmbient, b.groundAmbient))
    return false;
  return f.hasCasters == l.hasCasters && (!f.hasCasters || SameBytes(f.lightViewProj, l.lightViewProj));
}

bool DamageTracker::SceneAlike(const RenderFrame& f) const {
  const RenderFrame& l = last_;
  if (f.views.size() != l.views.size() || f.canvases.size() != l.canvases.size()) return false;
  for (size_t i = 0; i < f.views.size(); ++i) {
    const RenderView &a = f.views[i], &b = l.views[i];
    if (a.target != b.target || !SameBytes(a.view, b.view) || !SameBytes(a.proj, b.proj) ||
        !SameBytes(a.clearColor, b.clearColor) || !SameBytes(a.skyTop, b.skyTop) ||
        a.clearColorBuffer != b.clearColorBuffer || a.opaque != b.opaque)
      return false;
  }
  return LightAlike(f) && CanvasesAlike(f, 0);
}

bool DamageTracker::CanvasesAlike(const RenderFrame& f, size_t from) const {
  const RenderFrame& l = last_;
  if (f.canvases.size() != l.canvases.size()) return false;
  for (size_t i = from; i < f.canvases.size(); ++i) {
    const CanvasView &x = f.canvases[i], &y = l.canvases[i];
    if (x.sortingOrder != y.sortingOrder || !SameBytes(x.proj, y.proj) || !SameBytes(x.view, y.view) ||
        !SameItems(x.clips, y.clips))
      return false;
  }
  return true;
}

PixelRect DamageTracker::ShadowAfterViewMoved(const RenderFrame& f, bool sized) {
  const PixelRect all{0, 0, kShadowMapSize, kShadowMapSize};
  // The map holds what the light sees of the casters: a view that moved under the same light
  // leaves it as it was but for the casters that moved, or came into or left the view.
  if (!sized || !f.hasCasters || !LightAlike(f)) return all;
  screenViewProj_.clear();
  full_ = false;
  shadow_ = {};
  DiffBatches(last_.batches, f.batches, true);
  const bool whole = full_;
  full_ = true;
  return whole ? all : Clipped(shadow_, kShadowMapSize, kShadowMapSize);
}

PixelRect ShadowTexels(const Mat4& lightViewProj, const Aabb& box) {
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  for (int i = 0; i < 8; ++i) {
    const Vec3 p = lightViewProj.MultiplyPoint(
        {i & 1 ? box.max.x : box.min.x, i & 2 ? box.max.y : box.min.y, i & 4 ? box.max.z : box.min.z});
    x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
  }
  const float half = kShadowMapSize * 0.5f;
  return {static_cast<int>(std::floor((x0 + 1) * half)), static_cast<int>(std::floor((y0 + 1) * half)),
          static_cast<int>(std::ceil((x1 + 1) * half)), static_cast<int>(std::ceil((y1 + 1) * half))};
}

void DamageTracker::AddBox(const Aabb& worldBox, bool caster, PixelRect& out) {
  changed_ = true;
  if (!inCanvas_) sceneChanged_ = true;
  Aabb box = worldBox;
  if (caster && now_->hasCasters) {
    // Where it lies in the shadow map (the light's camera is the same in both frames), with the
    // filter's reach around it.
    const PixelRect t = ShadowTexels(now_->lightViewProj, box);
    shadow_.Grow({t.x0 - 2, t.y0 - 2, t.x1 + 2, t.y1 + 2});
    // Its shadow moves with it: everything down the light from it to the lowest caster.
    box = ShadowSweep(box, now_->light.toLight, now_->shadowFloor);
    const float pad = 0.05f;
    box.min = box.min - Vec3{pad, pad, pad};
    box.max = box.max + Vec3{pad, pad, pad};
  }
  for (const Mat4& vp : inCanvas_ ? canvasViewProj_ : screenViewProj_) {
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (int i = 0; i < 8; ++i) {
      const float p[3] = {i & 1 ? box.max.x : box.min.x, i & 2 ? box.max.y : box.min.y, i & 4 ? box.max.z : box.min.z};
      float clip[4];
      for (int r = 0; r < 4; ++r) clip[r] = vp.at(r, 0) * p[0] + vp.at(r, 1) * p[1] + vp.at(r, 2) * p[2] + vp.at(r, 3);
      if (clip[3] <= 1e-4f) {  // behind the eye: its projection is unbounded
        full_ = true;
        return;
      }
      x0 = std::min(x0, clip[0] / clip[3]), x1 = std::max(x1, clip[0] / clip[3]);
      y0 = std::min(y0, clip[1] / clip[3]), y1 = std::max(y1, clip[1] / clip[3]);
    }
    x0 = std::max(x0, -2.0f), y0 = std::max(y0, -2.0f), x1 = std::min(x1, 2.0f), y1 = std::min(y1, 2.0f);
    if (x1 < -1 || y1 < -1 || x0 > 1 || y0 > 1) continue;
    const PixelRect r{static_cast<int>(std::floor((x0 * 0.5f + 0.5f) * width_)) - kMarginPx,
                      static_cast<int>(std::floor((y0 * 0.5f + 0.5f) * height_)) - kMarginPx,
                      static_cast<int>(std::ceil((x1 * 0.5f + 0.5f) * width_)) + kMarginPx,
                      static_cast<int>(std::ceil((y1 * 0.5f + 0.5f) * height_)) + kMarginPx};
    if (inCanvas_) {
      out.Grow(r);
      uiParts_.AddPart(r);
      continue;
    }
    // What a panel hides is not drawn now; it is drawn once the panel goes or moves.
    const PixelRect seen = Uncovered(r, occluders_);
    if (!(seen == r)) stale_.Grow(r);
    out.Grow(seen);
  }
}

void DamageTracker::DiffBatches(const std::vector<DrawBatch>& was, const std::vector<DrawBatch>& now, bool scene) {
  inCanvas_ = !scene;
  const bool shadows = scene && now_->hasCasters;
  auto addAll = [&](const DrawBatch& b) {
    for (const Aabb& box : b.bounds) AddBox(box, shadows && b.key.castShadows && !b.key.transparent, scene ? scene_ : ui_);
    if (b.bounds.size() != b.instances.size()) full_ = true;
  };
  const size_t n = std::max(was.size(), now.size());
  for (size_t i = 0; i < n && !full_; ++i) {
    const DrawBatch* a = i < was.size() ? &was[i] : nullptr;
    const DrawBatch* b = i < now.size() ? &now[i] : nullptr;
    if (a && b && SameKeyNoDeref(a->key, b->key) && a->bounds.size() == a->instances.size() &&
        b->bounds.size() == b->instances.size()) {
      DiffInstances(*a, *b, shadows && b->key.castShadows && !b->key.transparent);
      continue;
    }
    if (a) addAll(*a);
    if (b) addAll(*b);
  }
  inCanvas_ = false;
}

void DamageTracker::DiffInstances(const DrawBatch& a, const DrawBatch& b, bool caster) {
  PixelRect& into = inCanvas_ ? ui_ : scene_;
  const size_t na = a.instances.size(), nb = b.instances.size();
  if (na == nb) {
    for (size_t j = 0; j < nb; ++j)
      if (!SameBytes(a.instances[j], b.instances[j])) {
        AddBox(a.bounds[j], caster, into);
        AddBox(b.bounds[j], caster, into);
      }
    return;
  }
  // Instances keep their order as they come into the view or leave it: walk both lists and
  // look a little ahead past a mismatch, so that a row of tiles leaving at one end and another
  // coming in at the other costs those rows alone, not the whole batch.
  constexpr size_t kLookAhead = 64;
  auto find = [](const DrawBatch& in, size_t from, size_t count, const RenderInstance& x) {
    for (size_t k = from; k < count && k < from + kLookAhead; ++k)
      if (SameBytes(in.instances[k], x)) return k;
    return count;
  };
  size_t i = 0, j = 0;
  while (i < na && j < nb) {
    if (SameBytes(a.instances[i], b.instances[j])) {
      ++i, ++j;
      continue;
    }
    if (const size_t k = find(a, i + 1, na, b.instances[j]); k < na) {
      for (; i < k; ++i) AddBox(a.bounds[i], caster, into);  // these left
      continue;
    }
    if (const size_t k = find(b, j + 1, nb, a.instances[i]); k < nb) {
      for (; j < k; ++j) AddBox(b.bounds[j], caster, into);  // these came
      continue;
    }
    AddBox(a.bounds[i++], caster, into);  // this one changed
    AddBox(b.bounds[j++], caster, into);
  }
  for (; i < na; ++i) AddBox(a.bounds[i], caster, into);
  for (; j < nb; ++j) AddBox(b.bounds[j], caster, into);
}

void DamageTracker::AddVertices(const CanvasView& c, size_t from, size_t to) {
  if (from >= to) return;
  changed_ = true;
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  for (size_t i = from; i < to && i < c.vertices.size(); ++i) {
    x0 = std::min(x0, c.vertices[i].x), x1 = std::max(x1, c.vertices[i].x);
    y0 = std::min(y0, c.vertices[i].y), y1 = std::max(y1, c.vertices[i].y);
  }
  if (x1 < x0) return;
  const Vec3 lo = c.proj.MultiplyPoint({x0, y0, 0}), hi = c.proj.MultiplyPoint({x1, y1, 0});
  const PixelRect r{static_cast<int>(std::floor((std::min(lo.x, hi.x) * 0.5f + 0.5f) * width_)) - kMarginPx,
                    static_cast<int>(std::floor((std::min(lo.y, hi.y) * 0.5f + 0.5f) * height_)) - kMarginPx,
                    static_cast<int>(std::ceil((std::max(lo.x, hi.x) * 0.5f + 0.5f) * width_)) + kMarginPx,
                    static_cast<int>(std::ceil((std::max(lo.y, hi.y) * 0.5f + 0.5f) * height_)) + kMarginPx};
  ui_.Grow(r);
  uiParts_.AddPart(r);
}

void DamageTracker::DiffCanvas(const CanvasView& was, const CanvasView& now) {
  auto addVertices = [this](const CanvasView& c, size_t from, size_t to) { AddVertices(c, from, to); };
  // The canvas's models: where those that moved, came or left were and are.
  canvasViewProj_.assign(1, now.proj * now.view);
  DiffBatches(was.meshesUnder, now.meshesUnder, false);
  if (!full_) DiffBatches(was.meshes, now.meshes, false);
  // The vertices that differ: all but the common run at the front and at the back.
  const size_t na = was.vertices.size(), nb = now.vertices.size();
  size_t front = 0;
  while (front < na && front < nb && SameBytes(was.vertices[front], now.vertices[front])) ++front;
  size_t back = 0;
  while (back < na - front && back < nb - front &&
         SameBytes(was.vertices[na - 1 - back], now.vertices[nb - 1 - back]))
    ++back;
  addVertices(was, front, na - back);
  addVertices(now, front, nb - back);
  // Draws that changed their picture over unchanged vertices.
  auto sameDraw = [](const UiDraw& a, const UiDraw& b) {
    return a.kind == b.kind && a.target == b.target && a.firstVertex == b.firstVertex &&
           a.vertexCount == b.vertexCount && a.sprite == b.sprite;
  };
  const size_t nd = std::min(was.draws.size(), now.draws.size());
  size_t k = 0;
  for (; k < nd; ++k)
    if (!sameDraw(was.draws[k], now.draws[k])) {
      addVertices(was, was.draws[k].firstVertex, was.draws[k].firstVertex + was.draws[k].vertexCount);
      addVertices(now, now.draws[k].firstVertex, now.draws[k].firstVertex + now.draws[k].vertexCount);
    }
  if (was.draws.size() != now.draws.size()) {
    auto from = [](const CanvasView& c, size_t i) { return i < c.draws.size() ? c.draws[i].firstVertex : c.vertices.size(); };
    addVertices(was, from(was, nd), na);
    addVertices(now, from(now, nd), nb);
  }
}

namespace {
// Gives `to` n elements: surplus ones wait in `spares` with their storage, missing ones come from
// there first.
template <class T>
void MatchCount(std::vector<T>& to, size_t n, std::vector<T>& spares) {
  for (; to.size() > n; to.pop_back()) spares.push_back(std::move(to.back()));
  while (to.size() < n) {
    if (spares.empty()) {
      to.resize(n);
      break;
    }
    to.push_back(std::move(spares.back()));
    spares.pop_back();
  }
}
}  // namespace

// The kept frame is copied into the storage of the one kept before. A plain copy would destroy
// the batches, views and canvases that one frame has fewer of and make them again in the next,
// each with its lists; with their counts matched first, every list is copied into one it already
// had, and keeping a frame allocates nothing once the largest one has been seen.
void DamageTracker::Keep(const RenderFrame& f) {
  MatchCount(last_.batches, f.batches.size(), spareBatches_);
  MatchCount(last_.views, f.views.size(), spareViews_);
  for (size_t i = 0; i < f.views.size(); ++i)
    MatchCount(last_.views[i].transparent, f.views[i].transparent.size(), spareBatches_);
  MatchCount(last_.canvases, f.canvases.size(), spareCanvases_);
  for (size_t i = 0; i < f.canvases.size(); ++i) {
    MatchCount(last_.canvases[i].meshes, f.canvases[i].meshes.size(), spareBatches_);
    MatchCount(last_.canvases[i].meshesUnder, f.canvases[i].meshesUnder.size(), spareBatches_);
  }
  last_ = f;
}

Damage DamageTracker::Compare(const RenderFrame& f, int width, int height) {
  now_ = &f;
  const bool sized = valid_ && width == width_ && height == height_;
  full_ = !sized;
  width_ = width, height_ = height;
  scene_ = ui_ = shadow_ = {};
  uiParts_.partCount = 0;
  changed_ = sceneChanged_ = false;
  bool renderTargets = false;
  screenViewProj_.clear();
  for (const RenderView& v : f.views) {
    if (v.target) renderTargets = true;
    else screenViewProj_.push_back(v.proj * v.view);
  }
  occluders_.swap(lastOccluders_);
  OccluderPixels(f, width, height, occluders_);
  // Under the same covering canvas as before, the scene and the canvases below do not show:
  // what changes there changes nothing on screen.
  const bool covered = f.cover >= 0 && f.cover == last_.cover && !renderTargets;
  const size_t firstCanvas = covered ? static_cast<size_t>(f.cover) : 0;
  // A cover that comes or goes shows (or hides) a scene not drawn while hidden: all of it again.
  if (f.cover != last_.cover) full_ = true;
  if (!full_ && !(covered ? CanvasesAlike(f, firstCanvas) : SceneAlike(f))) full_ = true;
  if (!full_) {
    if (!covered) {
      DiffBatches(last_.batches, f.batches, true);
      for (size_t i = 0; i < f.views.size() && !full_; ++i)
        DiffBatches(last_.views[i].transparent, f.views[i].transparent, true);
    }
    for (size_t i = firstCanvas; i < f.canvases.size() && !full_; ++i) DiffCanvas(last_.canvases[i], f.canvases[i]);
    // A picture drawn into a texture shows wherever the UI shows that texture: there again.
    if (renderTargets && sceneChanged_)
      for (size_t i = firstCanvas; i < f.canvases.size(); ++i)
        for (const UiDraw& d : f.canvases[i].draws)
          if (d.kind == UiTexture::RenderTarget) AddVertices(f.canvases[i], d.firstVertex, d.firstVertex + d.vertexCount);
  }
  Damage d;
  if (full_) {
    d.scene = d.ui = {0, 0, width, height};
    d.shadow = ShadowAfterViewMoved(f, sized);
    d.targets = true;
    stale_ = {};
  } else {
    d.scene = Clipped(scene_, width, height);
    d.ui = Clipped(ui_, width, height);
    d.shadow = Clipped(shadow_, kShadowMapSize, kShadowMapSize);
    d.targets = renderTargets && sceneChanged_;
    for (int i = 0; i < uiParts_.partCount; ++i) d.AddPart(Clipped(uiParts_.parts[i], width, height));
    d.AddPart(d.scene);
    // Panels that moved, came or went may show scene that was left undrawn under them.
    if (!stale_.empty() && occluders_ != lastOccluders_) {
      d.scene.Grow(Clipped(stale_, width, height));
      d.ui.Grow(Clipped(stale_, width, height));
      d.AddPart(Clipped(stale_, width, height));
      stale_ = {};
    }
  }
  if (full_) d.AddPart(d.scene);
  // The renderer leaves out what the occluders hide wholly: that part waits under them.
  if (!d.scene.empty())
    for (const PixelRect& o : occluders_) {
      const PixelRect in{std::max(o.x0, d.scene.x0), std::max(o.y0, d.scene.y0), std::min(o.x1, d.scene.x1),
                         std::min(o.y1, d.scene.y1)};
      if (!in.empty()) stale_.Grow(in);
    }
  Keep(f);
  valid_ = true;
  now_ = nullptr;
  return d;
}

}  // namespace eng
