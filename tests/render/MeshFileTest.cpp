// Modelled meshes: the file reader and the library's lookup in the content roots.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "engine/core/World.h"
#include "engine/render/Mesh.h"
#include "support/TestWorld.h"

using namespace eng;

namespace {

template <typename T>
void Put(std::string& s, T v) {
  char b[sizeof(T)];
  std::memcpy(b, &v, sizeof(T));
  s.append(b, sizeof(T));
}

// One triangle over the bounds (-1, 0, 2) .. (1, 2, 4), facing +z.
std::string OneTriangle() {
  std::string s = "FMSH";
  for (uint32_t v : {1u, 3u, 3u}) Put(s, v);
  for (float f : {-1.f, 0.f, 2.f, 1.f, 2.f, 4.f}) Put(s, f);
  for (uint16_t q : {0, 0, 0, 65535, 0, 0, 0, 65535, 65535}) Put(s, q);
  for (int i = 0; i < 3; ++i)
    for (int8_t n : {0, 0, 127}) Put(s, n);
  for (uint16_t i : {0, 1, 2}) Put(s, i);
  return s;
}

TEST(MeshFile, ReadsPositionsNormalsAndTriangles) {
  auto m = ReadMeshFile(OneTriangle(), "Tri");
  ASSERT_EQ(m->positions.size(), 3u);
  EXPECT_FLOAT_EQ(m->positions[1].x, 1.0f);
  EXPECT_FLOAT_EQ(m->positions[2].y, 2.0f);
  EXPECT_FLOAT_EQ(m->positions[2].z, 4.0f);
  EXPECT_FLOAT_EQ(m->normals[0].z, 1.0f);
  EXPECT_EQ(m->uvs.size(), 3u);
  EXPECT_EQ(m->indices, (std::vector<uint32_t>{0, 1, 2}));
  EXPECT_FLOAT_EQ(m->boundsMin.x, -1.0f);
  EXPECT_FLOAT_EQ(m->boundsMax.z, 4.0f);
}

TEST(MeshFile, RefusesMalformedFiles) {
  const std::string good = OneTriangle();
  std::string badIndex = good;
  badIndex[badIndex.size() - 2] = 7;  // the last index points past the three vertices
  std::string badMagic = good;
  badMagic[0] = 'X';
  for (const std::string& bytes : {good.substr(0, good.size() - 1), good + "x", badIndex, badMagic,
                                   std::string("FMSH")})
    EXPECT_THROW(ReadMeshFile(bytes, "Bad"), std::runtime_error);
}

// The shipped characters' meshes are found by name; names that look like paths are not.
TEST(MeshFile, TheLibraryFindsModelledMeshesInTheContentRoots) {
  testing_support::TestWorld w;
  const Mesh* head = w->meshes().Get("DogHead");
  ASSERT_NE(head, nullptr);
  EXPECT_GT(head->indices.size(), 300u);
  EXPECT_EQ(head->indices.size() % 3, 0u);
  for (const Vec3& n : head->normals) EXPECT_NEAR(n.Length(), 1.0f, 1e-3f);
  EXPECT_EQ(w->meshes().Get("DogHead"), head) << "read once";
  EXPECT_EQ(w->meshes().Get("../meshes/DogHead"), nullptr);
  EXPECT_EQ(w->meshes().Get("NoSuchMesh"), nullptr);
  EXPECT_NE(w->meshes().Get("sphere"), nullptr);
}

// The decorations' sphere of few facets has the sphere's size and a fraction of its triangles.
TEST(MeshFile, TheDotIsASphereOfFewFacets) {
  auto dot = MeshLibrary::Make("dot"), sphere = MeshLibrary::Make("sphere");
  ASSERT_TRUE(dot && sphere);
  EXPECT_NEAR(dot->boundsMin.x, -0.5f, 1e-5f);
  EXPECT_NEAR(dot->boundsMax.x, 0.5f, 1e-5f);
  EXPECT_NEAR(dot->boundsMin.y, -0.5f, 1e-5f);
  EXPECT_NEAR(dot->boundsMax.y, 0.5f, 1e-5f);
  EXPECT_LE(dot->indices.size() * 3, sphere->indices.size());
  for (size_t i = 0; i < dot->positions.size(); ++i) {
    EXPECT_NEAR(dot->positions[i].Length(), 0.5f, 1e-5f);
    EXPECT_GT(Dot(dot->normals[i], dot->positions[i].Normalized()), 0.95f) << "outward normals";
  }
}

// The base under a tile's cap is the unit box whose top face keeps only its rim: the same outline,
// the same faces around and below, and upward faces only on a frame 0.1 wide, all facing up.
TEST(MeshFile, TheTileBaseIsABoxWithOnlyARimOnTop) {
  auto base = MeshLibrary::Make("tilebase"), box = MeshLibrary::Make("box");
  ASSERT_TRUE(base && box);
  EXPECT_EQ(base->boundsMin, box->boundsMin);
  EXPECT_EQ(base->boundsMax, box->boundsMax);
  auto upward = [](const Mesh& m, float& area) {
    area = 0;
    float other = 0;
    for (size_t t = 0; t < m.indices.size(); t += 3) {
      const Vec3 a = m.positions[m.indices[t]], b = m.positions[m.indices[t + 1]], c = m.positions[m.indices[t + 2]];
      const Vec3 n = Cross(b - a, c - a);  // counter-clockwise seen from outside: outward
      if (n.y > 0) {
        area += 0.5f * n.Length();
        for (Vec3 p : {a, b, c}) {
          EXPECT_NEAR(p.y, 0.5f, 1e-6f);
          EXPECT_TRUE(std::fabs(p.x) >= 0.4f - 1e-6f || std::fabs(p.z) >= 0.4f - 1e-6f) << "a corner in the hole";
        }
      } else {
        other += 0.5f * n.Length();
      }
    }
    return other;
  };
  float rim = 0, top = 0;
  EXPECT_NEAR(upward(*base, rim), upward(*box, top), 1e-5f);  // sides and bottom alike
  EXPECT_NEAR(top, 1.0f, 1e-5f);
  EXPECT_NEAR(rim, 1.0f - 0.8f * 0.8f, 1e-5f);
}

// A shipped character's part of many triangles gets a coarse copy: a fraction of its triangles,
// every vertex on the full mesh's surface (near one of its vertices), and the border where a
// painted piece meets the rest of the head left where it was, so the two pieces meet without a
// crack in the coarse copies too.
TEST(MeshFile, AModelledMeshOfManyTrianglesHasACoarseCopyOfTheSameSurface) {
  testing_support::TestWorld w;
  const Mesh* head = w->meshes().Get("DogHead");
  const Mesh* muzzle = w->meshes().Get("DogHeadMuzzle");
  ASSERT_TRUE(head && muzzle && head->coarse && muzzle->coarse);
  EXPECT_LT(head->coarse->indices.size() * 2, head->indices.size());
  EXPECT_GT(head->coarse->indices.size(), 0u);
  EXPECT_GT(head->detail, 0.0f);
  const float cell = 2.0f * head->detail;
  for (const Vec3& p : head->coarse->positions) {
    float nearest = 1e9f;
    for (const Vec3& q : head->positions) nearest = std::min(nearest, (p - q).Length());
    EXPECT_LT(nearest, cell) << "off the surface";
  }
  for (uint32_t i : head->coarse->indices) ASSERT_LT(i, head->coarse->positions.size());
  // The vertices that the head and its muzzle share (their common border) are in both coarse copies.
  int shared = 0;
  auto has = [](const Mesh& m, Vec3 p) {
    for (const Vec3& q : m.positions)
      if ((p - q).Length() < 1e-6f) return true;
    return false;
  };
  for (const Vec3& p : muzzle->positions) {
    if (!has(*head, p)) continue;
    ++shared;
    EXPECT_TRUE(has(*head->coarse, p) && has(*muzzle->coarse, p)) << "the border moved";
  }
  EXPECT_GT(shared, 10);
  // Meshes of few triangles are drawn as they are.
  const Mesh* glint = w->meshes().Get("DogEyeGlint");
  ASSERT_NE(glint, nullptr);
  EXPECT_EQ(glint->coarse, nullptr);
}

}  // namespace
