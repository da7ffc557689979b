#include "engine/frame/UiDrawing.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "engine/core/World.h"
#include "engine/frame/RenderList.h"
#include "engine/image/Image.h"
#include "engine/render/RenderComponents.h"
#include "engine/scene/Node.h"
#include "engine/text/Font.h"
#include "engine/text/TextLayout.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"

namespace eng {

namespace {

// Reused between frames so that custom shapes cost no allocations once warm.
// Storage kept from frame to frame, so that drawing a canvas allocates nothing once warm.
struct UiMeshScratch {
  UiMesh mesh;
  TextLayoutResult laid;
};

// Whether the sprite's middle (inside its borders) is wholly opaque, read from its picture once.
// A cell of a sheet is not read (a sheet is large and holds no panels): it counts as see-through.
bool OpaqueInside(const Sprite& s) {
  if (s.opaqueInside >= 0) return s.opaqueInside == 1;
  s.opaqueInside = 0;
  if (s.texture != s.name || s.file.empty()) return false;
  Bitmap img;
  std::string error;
  if (!LoadImage(s.file, img, error) || img.width <= 0 || img.height <= 0) return false;
  // Borders count in sprite pixels from the left, bottom, right and top; rows run from the top.
  const int x0 = std::clamp(static_cast<int>(std::ceil(s.border[0])), 0, img.width);
  const int x1 = std::clamp(img.width - static_cast<int>(std::ceil(s.border[2])), 0, img.width);
  const int y0 = std::clamp(static_cast<int>(std::ceil(s.border[3])), 0, img.height);
  const int y1 = std::clamp(img.height - static_cast<int>(std::ceil(s.border[1])), 0, img.height);
  if (x1 <= x0 || y1 <= y0) return false;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (img.pixels[(static_cast<size_t>(y) * img.width + x) * 4 + 3] != 255) return false;
  s.opaqueInside = 1;
  return true;
}

struct Builder {
  CanvasView& out;
  Font& font;
  UiMesh& mesh;
  const Node* root = nullptr;

  // Clipping to the masks above the element being drawn (canvas space).
  bool clipping = false;
  Rect clip{};
  std::vector<CanvasMeshRef>* meshes = nullptr;
  bool coarse = false;  // the walk is below a CoarseMeshes
  int clipIndex = -1;  // the clip's index in out.clips (while listing models)

  // Where the current picture lies in its texture (u0, v0, u1, v1): the part of a sheet, or null
  // for a whole texture.
  const float* uvMap = nullptr;

  // A draw of a sprite binds the texture that holds it, so sprites of one sheet share a batch.
  void BeginSprite(const Sprite* sprite) {
    if (!sprite) return Begin(UiTexture::White, std::string(), nullptr);
    Begin(UiTexture::Sprite, sprite->texture.empty() ? sprite->name : sprite->texture, nullptr);
    uvMap = sprite->uv;
  }
  void Begin(UiTexture kind, const std::string& sprite, const RenderTexture* target) {
    uvMap = nullptr;
    if (!out.draws.empty()) {
      UiDraw& last = out.draws.back();
      if (last.kind == kind && last.sprite == sprite && last.target == target) return;
      if (last.vertexCount == 0) {  // everything of the last run was clipped away: reuse it
        last.kind = kind;
        last.sprite = sprite;
        last.target = target;
        return;
      }
    }
    UiDraw d;
    d.kind = kind;
    d.sprite = sprite;
    d.target = target;
    d.firstVertex = static_cast<uint32_t>(out.vertices.size());
    out.draws.push_back(std::move(d));
  }
  UiVertex At(const Mat4& m, Vec2 p, Vec2 uv, Color c) const {
    Vec3 q = m.MultiplyPoint({p.x, p.y, 0});
    if (uvMap) uv = {uvMap[0] + uv.x * (uvMap[2] - uvMap[0]), uvMap[1] + uv.y * (uvMap[3] - uvMap[1])};
    return {q.x, q.y, uv.x, uv.y, c};
  }
  void Push(const UiVertex& v) {
    out.vertices.push_back(v);
    ++out.draws.back().vertexCount;
  }
  // One triangle in canvas space, cut to the clip rectangle: whole when inside, dropped when
  // outside, otherwise the part inside as a fan (positions, texture coordinates and colours
  // interpolated along the cut edges).
  void Emit(const UiVertex& a, const UiVertex& b, const UiVertex& c) {
    if (!clipping) {
      Push(a), Push(b), Push(c);
      return;
    }
    if (clip.width <= 0 || clip.height <= 0) return;  // masks that do not meet leave nothing
    const float x0 = clip.x, y0 = clip.y, x1 = clip.x + clip.width, y1 = clip.y + clip.height;
    auto inside = [&](const UiVertex& v) { return v.x >= x0 && v.x <= x1 && v.y >= y0 && v.y <= y1; };
    if (inside(a) && inside(b) && inside(c)) {
      Push(a), Push(b), Push(c);
      return;
    }
    if ((a.x < x0 && b.x < x0 && c.x < x0) || (a.x > x1 && b.x > x1 && c.x > x1) ||
        (a.y < y0 && b.y < y0 && c.y < y0) || (a.y > y1 && b.y > y1 && c.y > y1))
      return;
    UiVertex bufA[9] = {a, b, c}, bufB[9];
    UiVertex* in = bufA;
    UiVertex* outv = bufB;
    int n = 3;
    // Each edge of the rectangle: a signed distance, positive inside.
    for (int edge = 0; edge < 4 && n > 0; ++edge) {
      auto dist = [&](const UiVertex& v) {
        switch (edge) {
          case 0: return v.x - x0;
          case 1: return x1 - v.x;
          case 2: return v.y - y0;
          default: return y1 - v.y;
        }
      };
      int m = 0;
      for (int i = 0; i < n; ++i) {
        const UiVertex& p = in[i];
        const UiVertex& q = in[(i + 1) % n];
        float dp = dist(p), dq = dist(q);
        if (dp >= 0) outv[m++] = p;
        if ((dp >= 0) != (dq >= 0)) {
          float t = dp / (dp - dq);
          auto lerp = [t](float u, float v) { return u + (v - u) * t; };
          outv[m++] = {lerp(p.x, q.x), lerp(p.y, q.y), lerp(p.u, q.u), lerp(p.v, q.v),
                       Color{lerp(p.color.r, q.color.r), lerp(p.color.g, q.color.g), lerp(p.color.b, q.color.b),
                             lerp(p.color.a, q.color.a)}};
        }
      }
      std::swap(in, outv);
      n = m;
    }
    for (int i = 1; i + 1 < n; ++i) Push(in[0]), Push(in[i]), Push(in[i + 1]);
  }
  void Triangle(const Mat4& m, Vec2 a, Vec2 ua, Vec2 b, Vec2 ub, Vec2 c, Vec2 uc, Color col) {
    Emit(At(m, a, ua, col), At(m, b, ub, col), At(m, c, uc, col));
  }
  // A rectangle from `lo` to `hi` (local units) with texture coordinates from `uvLo` to `uvHi`;
  // texture rows run from the top, so the top edge takes uvLo.y.
  void Quad(const Mat4& m, Vec2 lo, Vec2 hi, Vec2 uvLo, Vec2 uvHi, Color c) {
    Vec2 ll = lo, ul{lo.x, hi.y}, ur = hi, lr{hi.x, lo.y};
    Vec2 tll{uvLo.x, uvHi.y}, tul = uvLo, tur{uvHi.x, uvLo.y}, tlr = uvHi;
    Triangle(m, ll, tll, ul, tul, ur, tur, c);
    Triangle(m, ll, tll, ur, tur, lr, tlr, c);
  }

  // An opaque rectangle (local units) under the transform `m`: kept in canvas units when `m`
  // neither turns nor shears it, cut to the clip rectangle.
  void Opaque(const Mat4& m, Vec2 lo, Vec2 hi) {
    constexpr float kStraight = 1e-5f;
    if (std::fabs(m.at(0, 1)) > kStraight || std::fabs(m.at(1, 0)) > kStraight || hi.x <= lo.x || hi.y <= lo.y) return;
    const Vec3 a = m.MultiplyPoint({lo.x, lo.y, 0}), b = m.MultiplyPoint({hi.x, hi.y, 0});
    Rect r{std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
    if (clipping) r = Intersect(r, clip);
    if (r.width > 0 && r.height > 0) out.opaque.push_back(r);
  }

  void DrawImage(const Image& img, const Mat4& m, const Rect& r) {
    BeginSprite(img.sprite().get());
    const Sprite* s = img.sprite().get();
    const bool solid = img.color.a >= 1.0f && (!s || OpaqueInside(*s));
    if (img.type == ImageType::Sliced && s && s->width > 0 && s->height > 0 &&
        (s->border[0] > 0 || s->border[1] > 0 || s->border[2] > 0 || s->border[3] > 0)) {
      DrawSliced(img, *s, m, r, solid);
      return;
    }
    if (solid && img.type == ImageType::Simple) Opaque(m, r.min(), r.max());
    Vec2 lo = r.min(), hi = r.max(), uvLo{0, 0}, uvHi{1, 1};
    if (img.type == ImageType::Filled) {
      float f = img.fillAmount();
      if (f <= 0) return;
      if (img.fillMethod == FillMethod::Horizontal) {
        float cut = r.width * f;
        if (img.fillOrigin == 1) lo.x = hi.x - cut, uvLo.x = 1 - f;
        else hi.x = lo.x + cut, uvHi.x = f;
      } else if (img.fillMethod == FillMethod::Vertical) {
        float cut = r.height * f;
        if (img.fillOrigin == 1) lo.y = hi.y - cut, uvHi.y = f;  // from the top
        else hi.y = lo.y + cut, uvLo.y = 1 - f;
      } else {
        DrawRadial(img, m, r, f);
        return;
      }
    }
    // Sprite textures are uploaded bottom row first (as mesh textures want), so the top edge of
    // the picture is v = 1.
    Quad(m, lo, hi, {uvLo.x, 1 - uvLo.y}, {uvHi.x, 1 - uvHi.y}, img.color);
  }

  // Nine-slice: the corners keep their size in canvas units (one sprite pixel each), the edges
  // stretch along and the middle both ways. A rectangle smaller than two borders shrinks them
  // evenly so that the corners still meet.
  void DrawSliced(const Image& img, const Sprite& s, const Mat4& m, const Rect& r, bool solid) {
    float l = s.border[0], b = s.border[1], rt = s.border[2], t = s.border[3];
    float kx = l + rt > r.width && l + rt > 0 ? r.width / (l + rt) : 1.0f;
    float ky = b + t > r.height && b + t > 0 ? r.height / (b + t) : 1.0f;
    float k = std::min(kx, ky);
    const float xs[4] = {r.x, r.x + l * k, r.x + r.width - rt * k, r.x + r.width};
    const float ys[4] = {r.y, r.y + b * k, r.y + r.height - t * k, r.y + r.height};
    const float W = static_cast<float>(s.width), H = static_cast<float>(s.height);
    // Texture u from the left and v from the bottom; Quad takes the top edge's v first.
    const float us[4] = {0, l / W, 1 - rt / W, 1};
    const float vs[4] = {0, b / H, 1 - t / H, 1};
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 3; ++i) {
        if (xs[i + 1] <= xs[i] || ys[j + 1] <= ys[j]) continue;
        Quad(m, {xs[i], ys[j]}, {xs[i + 1], ys[j + 1]}, {us[i], vs[j + 1]}, {us[i + 1], vs[j]}, img.color);
      }
    if (solid) Opaque(m, {xs[1], ys[1]}, {xs[2], ys[2]});
  }

  // A pie of `f` of a full turn around the centre, from the origin side, as a fan of thin slices.
  void DrawRadial(const Image& img, const Mat4& m, const Rect& r, float f) {
    const float start[4] = {-kPi / 2, 0, kPi / 2, kPi};  // bottom, right, top, left
    float a0 = start[((img.fillOrigin % 4) + 4) % 4];
    float dir = img.fillClockwise ? -1.0f : 1.0f;
    Vec2 c = r.center();
    float rx = r.width * 0.5f, ry = r.height * 0.5f;
    auto at = [&](float a) {
      // The point where the ray from the centre at angle a leaves the rectangle.
      float cx = std::cos(a), sy = std::sin(a);
      float t = 1 / std::max(std::fabs(cx), std::fabs(sy));
      return Vec2{c.x + cx * t * rx, c.y + sy * t * ry};
    };
    auto uv = [&](Vec2 p) { return Vec2{(p.x - r.x) / r.width, (p.y - r.y) / r.height}; };  // v = 1 at the top
    int steps = std::max(1, static_cast<int>(std::ceil(f * 64)));
    Vec2 prev = at(a0);
    for (int i = 1; i <= steps; ++i) {
      Vec2 next = at(a0 + dir * 2 * kPi * f * static_cast<float>(i) / static_cast<float>(steps));
      Triangle(m, c, uv(c), prev, uv(prev), next, uv(next), img.color);
      prev = next;
    }
  }

  void DrawRaw(const RawImage& img, const Mat4& m, const Rect& r) {
    if (img.renderTexture)
      Begin(UiTexture::RenderTarget, "", img.renderTexture.get());
    else
      BeginSprite(img.texture.get());
    // A picture without a see-through texel hides what lies under it (the loading screen's sky):
    // whatever part of it the uv rectangle shows, clamped or repeated, is opaque too.
    const Sprite* s = img.texture.get();
    if (!img.renderTexture && img.color.a >= 1.0f && (!s || OpaqueInside(*s))) Opaque(m, r.min(), r.max());
    const Rect& uv = img.uvRect;
    Quad(m, r.min(), r.max(), {uv.x, 1 - (uv.y + uv.height)}, {uv.x + uv.width, 1 - uv.y}, img.color);
  }

  void DrawText(const Text& t, const Mat4& m, const Rect& r, TextLayoutResult& laid) {
    if (t.text().empty()) return;
    LayoutText(font, t.text(), t.LayoutSettings(r, true), laid);
    Begin(UiTexture::Glyphs, "", nullptr);
    const GlyphAtlas& atlas = font.atlas();
    for (const LaidGlyph& lg : laid.glyphs) {
      const AtlasGlyph* g = font.Glyph(lg.cp, t.fontSize);
      if (!g) continue;
      float left = r.x + lg.x + g->offsetX;
      float top = r.y + r.height - (lg.y + g->offsetY);
      float W = static_cast<float>(atlas.width()), H = static_cast<float>(atlas.height());
      Quad(m, {left, top - static_cast<float>(g->h)}, {left + static_cast<float>(g->w), top},
           {static_cast<float>(g->x) / W, static_cast<float>(g->y) / H},
           {static_cast<float>(g->x + g->w) / W, static_cast<float>(g->y + g->h) / H}, t.color);
    }
  }

  // The triangles of a graphic that supplies its own shape; false when it has none.
  bool DrawCustom(Graphic& g, const Mat4& m) {
    mesh.Clear();
    if (!g.PopulateMesh(mesh)) return false;
    const auto* img = dynamic_cast<const Image*>(&g);
    BeginSprite(img ? img->sprite().get() : nullptr);
    const auto n = static_cast<uint32_t>(mesh.vertices.size());
    auto at = [&](uint32_t k) { return At(m, mesh.vertices[k].position, mesh.vertices[k].uv, mesh.vertices[k].color); };
    for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
      uint32_t a = mesh.indices[i], b = mesh.indices[i + 1], c = mesh.indices[i + 2];
      if (a >= n || b >= n || c >= n) continue;  // a triangle past the vertices has nothing to draw
      Emit(at(a), at(b), at(c));
    }
    return true;
  }

  void Walk(Node* n, TextLayoutResult& laid) {
    if (!n->activeInHierarchy()) return;
    // A mask clips its own node's graphics and everything below it.
    const bool wasClipping = clipping;
    const Rect outer = clip;
    const int outerIndex = clipIndex;
    if (auto* mask = n->GetComponent<RectMask>(); mask && mask->enabled()) {
      Rect r = mask->CanvasRect();
      clip = clipping ? Intersect(clip, r) : r;
      clipping = true;
      if (meshes) {
        clipIndex = static_cast<int>(out.clips.size());
        out.clips.push_back(clip);
      }
    }
    const bool wasCoarse = coarse;
    if (meshes && n != root) {
      for (auto& c : n->components())
        if (c->renderRole() == Component::RenderRole::CoarseMeshes && c->enabled()) coarse = true;
      for (auto& c : n->components())
        if (c->renderRole() == Component::RenderRole::MeshRenderer && c->enabled())
          meshes->push_back({static_cast<MeshRenderer*>(c.get()), clipping ? clipIndex : -1, coarse});
    }
    if (auto* rt = n->GetComponent<RectTransform>()) {
      Rect r = rt->rect();
      Mat4 m = rt->LocalToCanvasMatrix();
      for (auto& c : n->components()) {
        if (!c->enabled()) continue;
        if (auto* g = dynamic_cast<Graphic*>(c.get()); g && DrawCustom(*g, m)) continue;
        if (auto* img = dynamic_cast<Image*>(c.get())) DrawImage(*img, m, r);
        else if (auto* raw = dynamic_cast<RawImage*>(c.get())) DrawRaw(*raw, m, r);
        else if (auto* text = dynamic_cast<Text*>(c.get())) DrawText(*text, m, r, laid);
      }
    }
    for (size_t i = 0; i < n->childCount(); ++i) Walk(n->GetChild(i), laid);
    clipping = wasClipping;
    clip = outer;
    clipIndex = outerIndex;
    coarse = wasCoarse;
  }
};

}  // namespace

void BuildCanvasUi(World& world, Canvas& canvas, CanvasView& out, std::vector<CanvasMeshRef>* meshes) {
  RectTransform::LayoutTree(canvas.node());
  if (canvas.renderMode != CanvasRenderMode::WorldSpace) {
    Vec2 s = canvas.size();
    out.proj = Mat4::Ortho(-s.x * 0.5f, s.x * 0.5f, -s.y * 0.5f, s.y * 0.5f, -2000, 2000);
  }
  UiMeshScratch& scratch = world.Single<UiMeshScratch>();
  Builder b{out, world.Single<Fonts>().Default(), scratch.mesh, canvas.node()};
  b.meshes = meshes;
  b.Walk(canvas.node(), scratch.laid);
  if (!out.draws.empty() && out.draws.back().vertexCount == 0) out.draws.pop_back();
}

}  // namespace eng
