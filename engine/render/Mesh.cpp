#include "engine/render/Mesh.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "engine/platform/Files.h"

namespace eng {

// Starts from the first point, not from zero, so a mesh lying away from the origin does not get
// the origin in its bounds. Without positions the old bounds stay.
void Mesh::ComputeBounds() {
  if (positions.empty()) return;
  boundsMin = boundsMax = positions[0];
  for (auto& p : positions) {
    boundsMin = {std::min(boundsMin.x, p.x), std::min(boundsMin.y, p.y), std::min(boundsMin.z, p.z)};
    boundsMax = {std::max(boundsMax.x, p.x), std::max(boundsMax.y, p.y), std::max(boundsMax.z, p.z)};
  }
}

namespace {

void AddQuad(Mesh& m, Vec3 o, Vec3 u, Vec3 v, Vec3 n) {
  // Corners o, o+u, o+u+v, o+v; wound so that the face looks along n.
  uint32_t b = static_cast<uint32_t>(m.positions.size());
  Vec3 pts[4] = {o, o + u, o + u + v, o + v};
  Vec2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (int i = 0; i < 4; ++i) {
    m.positions.push_back(pts[i]);
    m.normals.push_back(n);
    m.uvs.push_back(uv[i]);
  }
  // The corners run counter-clockwise about Cross(u, v). For "quad" that is +z while n is -z, so
  // the dot product is -1 and the second order is used.
  bool outward = Dot(Cross(u, v), n) > 0;
  if (outward)
    m.indices.insert(m.indices.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
  else
    m.indices.insert(m.indices.end(), {b, b + 2, b + 1, b, b + 3, b + 2});
}

// The unit box; with `topRim` > 0 its top face keeps only a rim of that width, a frame around
// a square hole.
void Box(Mesh& m, float topRim = 0) {
  const float h = 0.5f;
  const Vec3 up{0, 1, 0};
  AddQuad(m, {-h, -h, h}, {0, 0, -1}, {0, 1, 0}, {-1, 0, 0});   // -x
  AddQuad(m, {h, -h, -h}, {0, 0, 1}, {0, 1, 0}, {1, 0, 0});     // +x
  AddQuad(m, {-h, -h, h}, {1, 0, 0}, {0, 0, -1}, {0, -1, 0});   // -y
  if (topRim <= 0) {
    AddQuad(m, {-h, h, -h}, {1, 0, 0}, {0, 0, 1}, up);  // +y
  } else {
    const float w = topRim, inner = 1 - 2 * w;
    AddQuad(m, {-h, h, -h}, {1, 0, 0}, {0, 0, w}, up);
    AddQuad(m, {-h, h, h - w}, {1, 0, 0}, {0, 0, w}, up);
    AddQuad(m, {-h, h, -h + w}, {w, 0, 0}, {0, 0, inner}, up);
    AddQuad(m, {h - w, h, -h + w}, {w, 0, 0}, {0, 0, inner}, up);
  }
  AddQuad(m, {-h, -h, -h}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1});   // -z
  AddQuad(m, {h, -h, h}, {-1, 0, 0}, {0, 1, 0}, {0, 0, 1});     // +z
}

// A box of half-extents `h` whose edges are rounded with radius `r`: each face is a grid whose
// outer rows lie on the rounding, pushed out from the inner box along smooth normals. With
// `bevelSteps` grid rows per rounding the edge is that many facets of a quarter circle.
void RoundedBox(Mesh& m, Vec3 h, float r, int bevelSteps) {
  // The inner box that the rounding is measured from. r must be above zero, or the directions
  // below have no length, and at most the smallest half-extent, or the clamp limits turn negative.
  Vec3 e{h.x - r, h.y - r, h.z - r};
  // Grid positions along one axis, bevelSteps + 1 at each end and none between. Half 0.5, inner
  // 0.455 and one step give -0.5, -0.455, 0.455, 0.5, so the flat middle is a single cell.
  auto samples = [&](float half, float inner) {
    std::vector<float> v;
    for (int i = 0; i <= bevelSteps; ++i) v.push_back(-half + (half - inner) * i / static_cast<float>(bevelSteps));
    for (int i = bevelSteps; i >= 0; --i) v.push_back(half - (half - inner) * i / static_cast<float>(bevelSteps));
    return v;
  };
  std::vector<float> sx = samples(h.x, e.x), sy = samples(h.y, e.y), sz = samples(h.z, e.z);
  auto clampTo = [](float v, float lim) { return std::max(-lim, std::min(lim, v)); };
  // Faces as (axis of the normal, sign); the other two axes span the grid.
  for (int axis = 0; axis < 3; ++axis)
    for (int sign : {-1, 1}) {
      int ua = (axis + 1) % 3, va = (axis + 2) % 3;
      const std::vector<float>& su = ua == 0 ? sx : (ua == 1 ? sy : sz);
      const std::vector<float>& sv = va == 0 ? sx : (va == 1 ? sy : sz);
      uint32_t base = static_cast<uint32_t>(m.positions.size());
      for (float v : sv)
        for (float u : su) {
          float c[3], q[3];
          c[axis] = sign * (axis == 0 ? h.x : (axis == 1 ? h.y : h.z));
          c[ua] = u;
          c[va] = v;
          float lim[3] = {e.x, e.y, e.z};
          // The nearest point of the inner box. On the flat part only the face's own axis differs,
          // so the normal is straight; on an outermost row away from the corners two axes differ
          // by r, which gives the 45 degree normal where two faces meet.
          for (int k = 0; k < 3; ++k) q[k] = clampTo(c[k], lim[k]);
          Vec3 dir = Vec3{c[0] - q[0], c[1] - q[1], c[2] - q[2]}.Normalized();
          Vec3 p = Vec3{q[0], q[1], q[2]} + dir * r;
          m.positions.push_back(p);
          m.normals.push_back(dir);
          // Texture coordinates from the two grid axes, one repeat across the face.
          float hu = ua == 0 ? h.x : (ua == 1 ? h.y : h.z), hv = va == 0 ? h.x : (va == 1 ? h.y : h.z);
          m.uvs.push_back({0.5f + u / (2 * hu), 0.5f + v / (2 * hv)});
        }
      uint32_t nu = static_cast<uint32_t>(su.size()), nv = static_cast<uint32_t>(sv.size());
      for (uint32_t j = 0; j + 1 < nv; ++j)
        for (uint32_t i = 0; i + 1 < nu; ++i) {
          uint32_t a = base + j * nu + i, b = a + 1, c = a + nu + 1, d = a + nu;
          // Wound counter-clockwise seen from outside: compare the corner normal with the face's.
          Vec3 n = Cross(m.positions[b] - m.positions[a], m.positions[c] - m.positions[a]);
          Vec3 out = m.normals[a] + m.normals[c];
          if (Dot(n, out) >= 0)
            m.indices.insert(m.indices.end(), {a, b, c, a, c, d});
          else
            m.indices.insert(m.indices.end(), {a, c, b, a, d, c});
        }
    }
}

// A solid of revolution around y: `profile` gives (radius, y) from bottom to top.
void Lathe(Mesh& m, const std::vector<Vec2>& profile, int segments) {
  uint32_t base = static_cast<uint32_t>(m.positions.size());
  int rings = static_cast<int>(profile.size());
  for (int r = 0; r < rings; ++r) {
    // Normal from the profile's slope.
    Vec2 a = profile[std::max(r - 1, 0)], b = profile[std::min(r + 1, rings - 1)];
    // Taken between the neighbouring rings; an end ring uses itself and its one neighbour. For the
    // cone dr is -0.5 and dy is 1, so the normal before scaling is (cos, 0.5, sin), leaning
    // upwards.
    float dr = b.x - a.x, dy = b.y - a.y;
    // One vertex more than there are segments: the last lies on the first but has u = 1 instead of
    // 0, so the texture does not run backwards across the seam.
    for (int s = 0; s <= segments; ++s) {
      float t = static_cast<float>(s) / segments * 2 * kPi;
      float c = std::cos(t), sn = std::sin(t);
      m.positions.push_back({profile[r].x * c, profile[r].y, profile[r].x * sn});
      Vec3 n{dy * c, -dr, dy * sn};
      m.normals.push_back(n.Normalized());
      m.uvs.push_back({static_cast<float>(s) / segments, static_cast<float>(r) / (rings - 1)});
    }
  }
  uint32_t stride = static_cast<uint32_t>(segments + 1);
  for (int r = 0; r + 1 < rings; ++r)
    for (int s = 0; s < segments; ++s) {
      // This order faces outward only while the profile runs upwards; one given from top to bottom
      // would turn the surface inside out.
      uint32_t i0 = base + r * stride + s, i1 = i0 + 1, i2 = i0 + stride, i3 = i2 + 1;
      m.indices.insert(m.indices.end(), {i0, i2, i1, i1, i2, i3});
    }
}

// A sphere's outline of diameter 1 for Lathe: `steps` arcs from the south pole to the north.
std::vector<Vec2> SphereProfile(int steps) {
  std::vector<Vec2> prof;
  for (int i = 0; i <= steps; ++i) {
    float a = -kPi / 2 + kPi * i / steps;
    prof.push_back({0.5f * std::cos(a), 0.5f * std::sin(a)});
  }
  return prof;
}

void Disc(Mesh& m, float y, float radius, bool up, int segments) {
  uint32_t c = static_cast<uint32_t>(m.positions.size());
  Vec3 n{0, up ? 1.0f : -1.0f, 0};
  m.positions.push_back({0, y, 0});
  m.normals.push_back(n);
  m.uvs.push_back({0.5f, 0.5f});
  for (int s = 0; s <= segments; ++s) {
    float t = static_cast<float>(s) / segments * 2 * kPi;
    m.positions.push_back({radius * std::cos(t), y, radius * std::sin(t)});
    m.normals.push_back(n);
    m.uvs.push_back({0.5f + 0.5f * std::cos(t), 0.5f + 0.5f * std::sin(t)});
  }
  for (int s = 0; s < segments; ++s) {
    uint32_t a = c + 1 + s, b = a + 1;
    if (up)
      m.indices.insert(m.indices.end(), {c, b, a});
    else
      m.indices.insert(m.indices.end(), {c, a, b});
  }
}

}  // namespace

std::unique_ptr<Mesh> MeshLibrary::Make(const std::string& name) {
  auto m = std::make_unique<Mesh>();
  m->name = name;
  const int seg = 20;
  if (name == "tile") {
    // A board tile's cap: 1 x 0.12 x 1 with its top face at y = 0 and rounded edges.
    RoundedBox(*m, {0.5f, 0.06f, 0.5f}, 0.045f, 1);
    for (auto& p : m->positions) p.y -= 0.06f;
  } else if (name == "roundbox") {
    // A unit box with softly rounded edges (rocks, bases and other solid shapes).
    RoundedBox(*m, {0.5f, 0.5f, 0.5f}, 0.12f, 2);
  } else if (name == "box") {
    Box(*m);
  } else if (name == "tilebase") {
    // The soil under a tile's cap: the cap hides the middle of its top face, which would
    // still cost a software rasterizer all its pixels when drawn before the cap. Only the rim
    // that shows in the gaps between caps is kept.
    Box(*m, 0.1f);
  } else if (name == "quad") {
    AddQuad(*m, {-0.5f, -0.5f, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1});
  } else if (name == "plane") {
    AddQuad(*m, {-0.5f, 0, -0.5f}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0});
  } else if (name == "sphere") {
    Lathe(*m, SphereProfile(12), seg);
  } else if (name == "dot") {
    // A sphere of few facets for decorations a few pixels across (the flowers on the tiles):
    // under a third of the sphere's triangles, which at that size nobody can tell apart.
    Lathe(*m, SphereProfile(6), 12);
  } else if (name == "cylinder") {
    Lathe(*m, {{0.5f, -0.5f}, {0.5f, 0.5f}}, seg);
    // Sharp edges: the side keeps horizontal normals.
    for (auto& n : m->normals) n = Vec3{n.x, 0, n.z}.Normalized();
    Disc(*m, 0.5f, 0.5f, true, seg);
    Disc(*m, -0.5f, 0.5f, false, seg);
  } else if (name == "capsule") {
    std::vector<Vec2> prof;
    for (int i = 0; i <= 6; ++i) {
      float a = -kPi / 2 + (kPi / 2) * i / 6;
      prof.push_back({0.5f * std::cos(a), -0.5f + 0.5f * std::sin(a)});
    }
    for (int i = 0; i <= 6; ++i) {
      float a = (kPi / 2) * i / 6;
      prof.push_back({0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)});
    }
    Lathe(*m, prof, seg);
  } else if (name == "cone") {
    Lathe(*m, {{0.5f, -0.5f}, {0.0f, 0.5f}}, seg);
    Disc(*m, -0.5f, 0.5f, false, seg);
  } else {
    return nullptr;
  }
  m->ComputeBounds();
  return m;
}

std::unique_ptr<Mesh> ReadMeshFile(const std::string& bytes, const std::string& name) {
  size_t at = 0;
  auto fail = [&](const char* what) { throw std::runtime_error("mesh \"" + name + "\": " + what); };
  auto take = [&](void* out, size_t n) {
    if (bytes.size() - at < n) fail("the file ends early");
    std::memcpy(out, bytes.data() + at, n);
    at += n;
  };
  char magic[4];
  take(magic, 4);
  if (std::memcmp(magic, "FMSH", 4) != 0) fail("not a mesh file");
  uint32_t head[3];
  take(head, sizeof head);
  if (head[0] != 1) fail("unknown version");
  const uint32_t vertices = head[1], indices = head[2];
  // Indices are 16 bits wide and reach vertex 65535, hence the limit. A mesh without vertices is
  // refused, one without indices is not.
  if (vertices == 0 || vertices > 65536 || indices % 3 != 0) fail("bad vertex or index count");
  float bounds[6];
  take(bounds, sizeof bounds);
  auto m = std::make_unique<Mesh>();
  m->name = name;
  std::vector<uint16_t> q(vertices * 3);
  take(q.data(), q.size() * sizeof(uint16_t));
  std::vector<int8_t> n(vertices * 3);
  take(n.data(), n.size());
  std::vector<uint16_t> idx(indices);
  take(idx.data(), idx.size() * sizeof(uint16_t));
  if (at != bytes.size()) fail("bytes after the indices");
  m->positions.reserve(vertices);
  m->normals.reserve(vertices);
  for (uint32_t i = 0; i < vertices; ++i) {
    float p[3];
    // A stored 0 lands on the minimum and 65535 on the maximum of that axis.
    for (int k = 0; k < 3; ++k) p[k] = bounds[k] + (bounds[k + 3] - bounds[k]) * (q[i * 3 + k] / 65535.0f);
    m->positions.push_back({p[0], p[1], p[2]});
    // Scaled to unit length again, since rounding to 8 bits leaves the normals slightly off.
    m->normals.push_back(Vec3{n[i * 3] / 127.0f, n[i * 3 + 1] / 127.0f, n[i * 3 + 2] / 127.0f}.Normalized());
  }
  m->uvs.assign(vertices, Vec2{0, 0});
  m->indices.reserve(indices);
  for (uint16_t i : idx) {
    if (i >= vertices) fail("an index beyond the vertices");
    m->indices.push_back(i);
  }
  m->ComputeBounds();
  return m;
}

float MedianEdge(const Mesh& m) {
  std::vector<float> lengths;
  lengths.reserve(m.indices.size());
  for (size_t t = 0; t + 2 < m.indices.size(); t += 3)
    for (int e = 0; e < 3; ++e)
      lengths.push_back((m.positions[m.indices[t + e]] - m.positions[m.indices[t + (e + 1) % 3]]).Length());
  if (lengths.empty()) return 0;
  std::nth_element(lengths.begin(), lengths.begin() + static_cast<std::ptrdiff_t>(lengths.size() / 2), lengths.end());
  return lengths[lengths.size() / 2];
}

std::unique_ptr<Mesh> Coarsen(const Mesh& m, float cell) {
  const size_t n = m.positions.size();
  if (n == 0 || m.indices.size() < 3 || !(cell > 0)) return nullptr;
  std::vector<uint64_t> edges;
  edges.reserve(m.indices.size());
  for (size_t t = 0; t + 2 < m.indices.size(); t += 3)
    for (int e = 0; e < 3; ++e) {
      const uint64_t a = m.indices[t + e], b = m.indices[t + (e + 1) % 3];
      edges.push_back(std::min(a, b) << 32 | std::max(a, b));
    }
  std::sort(edges.begin(), edges.end());
  std::vector<uint8_t> border(n, 0);
  for (size_t i = 0; i < edges.size();) {
    size_t j = i;
    while (j < edges.size() && edges[j] == edges[i]) ++j;
    if (j - i == 1) border[edges[i] >> 32] = border[edges[i] & 0xFFFFFFFFu] = 1;
    i = j;
  }
  // Each vertex's cluster: its grid cell and the axis its normal mostly points along.
  std::vector<std::pair<uint64_t, uint32_t>> keyed(n);
  for (size_t i = 0; i < n; ++i) {
    uint64_t key = (1ull << 63) | i;
    if (!border[i]) {
      const Vec3 q = (m.positions[i] - m.boundsMin) * (1.0f / cell);
      const Vec3 d = i < m.normals.size() ? m.normals[i] : Vec3{0, 1, 0};
      const float ax = std::fabs(d.x), ay = std::fabs(d.y), az = std::fabs(d.z);
      const uint64_t side = ax >= ay && ax >= az ? (d.x < 0 ? 0 : 1) : ay >= az ? (d.y < 0 ? 2 : 3) : (d.z < 0 ? 4 : 5);
      auto c = [](float v) { return static_cast<uint64_t>(std::max(0.0f, std::floor(v))) & 0xFFFFFu; };
      key = c(q.x) | c(q.y) << 20 | c(q.z) << 40 | side << 60;
    }
    keyed[i] = {key, static_cast<uint32_t>(i)};
  }
  std::sort(keyed.begin(), keyed.end());
  auto out = std::make_unique<Mesh>();
  out->name = m.name;
  std::vector<uint32_t> remap(n);
  for (size_t i = 0; i < n;) {
    size_t j = i;
    Vec3 p{}, normal{};
    Vec2 uv{};
    for (; j < n && keyed[j].first == keyed[i].first; ++j) {
      const uint32_t v = keyed[j].second;
      p += m.positions[v];
      if (v < m.normals.size()) normal += m.normals[v];
      if (v < m.uvs.size()) uv = uv + m.uvs[v];
      remap[v] = static_cast<uint32_t>(out->positions.size());
    }
    const float k = 1.0f / static_cast<float>(j - i);
    out->positions.push_back(p * k);
    const uint32_t first = keyed[i].second;
    out->normals.push_back(normal.Length() > 1e-6f ? normal.Normalized()
                                                   : first < m.normals.size() ? m.normals[first] : Vec3{0, 1, 0});
    out->uvs.push_back(uv * k);
    i = j;
  }
  // The triangles between three clusters, each set of three once, wound to face along their
  // vertices' normals.
  std::vector<std::pair<std::array<uint32_t, 3>, size_t>> tris;
  for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
    std::array<uint32_t, 3> s{remap[m.indices[t]], remap[m.indices[t + 1]], remap[m.indices[t + 2]]};
    if (s[0] == s[1] || s[1] == s[2] || s[0] == s[2]) continue;
    std::array<uint32_t, 3> sorted = s;
    std::sort(sorted.begin(), sorted.end());
    tris.push_back({sorted, t});
  }
  std::sort(tris.begin(), tris.end());
  std::vector<size_t> kept;
  for (size_t i = 0; i < tris.size(); ++i)
    if (i == 0 || tris[i].first != tris[i - 1].first) kept.push_back(tris[i].second);
  std::sort(kept.begin(), kept.end());  // in the mesh's own order
  for (size_t t : kept) {
    uint32_t a = remap[m.indices[t]], b = remap[m.indices[t + 1]], c = remap[m.indices[t + 2]];
    const Vec3 pa = out->positions[a];
    const Vec3 face = Cross(out->positions[b] - pa, out->positions[c] - pa);
    if (Dot(face, out->normals[a] + out->normals[b] + out->normals[c]) < 0) std::swap(b, c);
    out->indices.insert(out->indices.end(), {a, b, c});
  }
  if (out->indices.empty()) return nullptr;
  out->ComputeBounds();
  out->detail = MedianEdge(*out);
  return out;
}

// Far more than a modelled mesh holds (the largest is some 16 kB).
constexpr size_t kMaxMeshFile = 16u << 20;

const Mesh* MeshLibrary::Get(const std::string& name) {
  auto it = meshes_.find(name);
  if (it != meshes_.end()) return it->second.get();
  auto m = Make(name);
  // Not a primitive: a modelled mesh of the catalogue. Names are plain words, never paths.
  bool plain = !name.empty() && name.find_first_of("/\\.") == std::string::npos;
  for (size_t r = 0; !m && plain && r < roots_.size(); ++r) {
    std::string bytes;
    if (!ReadSmallFile(roots_[r] + "/catalogue/meshes/" + name + ".mesh", kMaxMeshFile, bytes)) continue;
    m = ReadMeshFile(bytes, name);
    // A modelled mesh of many triangles gets its coarse copy, on a grid twice its typical edge:
    // about a quarter of the triangles, kept when it saves at least a third of them.
    constexpr size_t kCoarsenFrom = 150;
    m->detail = MedianEdge(*m);
    if (m->indices.size() / 3 >= kCoarsenFrom) {
      std::shared_ptr<const Mesh> c = Coarsen(*m, 2.0f * m->detail);
      if (c && c->indices.size() * 3 <= m->indices.size() * 2) m->coarse = std::move(c);
    }
  }
  const Mesh* raw = m.get();
  if (m) meshes_[name] = std::move(m);
  return raw;
}

}  // namespace eng
