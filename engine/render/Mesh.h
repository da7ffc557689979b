// Triangle meshes and the procedural primitives every model of the game is built from.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Math.h"

namespace eng {

struct Mesh {
  std::string name;
  std::vector<Vec3> positions;
  std::vector<Vec3> normals;
  std::vector<Vec2> uvs;
  std::vector<uint32_t> indices;  // triangles, counter-clockwise seen from outside
  Vec3 boundsMin{}, boundsMax{};
  // The same surface with far fewer triangles, for where those of this mesh would be only a
  // pixel or a few across (the shadow map; a model small on a software rasterizer's screen);
  // nullptr for a mesh of few triangles. `detail`: the length of this mesh's typical edge.
  std::shared_ptr<const Mesh> coarse;
  float detail = 0;
  void ComputeBounds();
};

// A coarser copy of `m`: its vertices gathered into the cells of a grid of `cell` (those whose
// normals point the same way, so that the two sides of a thin part stay apart), each cell's one
// vertex at their mean; the triangles left between three cells. A border vertex (on an edge of
// one triangle only, where a painted piece meets its neighbour) is kept where it is, so that
// the pieces of one surface still meet without a crack. nullptr when nothing would be left.
std::unique_ptr<Mesh> Coarsen(const Mesh& m, float cell);
// The length of the median edge of `m`'s triangles (0 for none).
float MedianEdge(const Mesh& m);

// Meshes by name: the procedural primitives below, then modelled meshes read from
// "catalogue/meshes/<name>.mesh" under the content roots (written by tools/charmodel).
//
// Unit-sized primitives centred on the origin: "box" (1 x 1 x 1), "quad" (1 x 1 in the xy plane,
// facing -z), "plane" (1 x 1 in the xz plane, facing +y), "sphere" (diameter 1), "cylinder"
// (diameter 1, height 1), "capsule" (diameter 1, height 2), "cone" (base diameter 1, height 1,
// base at y = -0.5), "dot" (the sphere with few facets, for small decorations), "roundbox" (the
// box with rounded edges), "tile" (a board tile's cap, 1 x 0.12 x 1, top face at y = 0, rounded
// edges), "tilebase" (the box under a tile's cap, its top face only a rim 0.1 wide).
class MeshLibrary {
 public:
  explicit MeshLibrary(std::vector<std::string> roots = {}) : roots_(std::move(roots)) {}
  // The primitive or modelled mesh of that name, made or read on first use; nullptr for an
  // unknown name. Throws when a mesh file exists but cannot be read.
  const Mesh* Get(const std::string& name);
  static std::unique_ptr<Mesh> Make(const std::string& name);

 private:
  std::vector<std::string> roots_;
  std::map<std::string, std::unique_ptr<Mesh>> meshes_;
};

// Reads a modelled mesh: "FMSH", then little-endian uint32 version (1), vertex count and index
// count, float32 bounds min and max, positions as uint16 triples spread over the bounds,
// normals as int8 triples (x 127) and uint16 triangle indices. Throws on a malformed file.
std::unique_ptr<Mesh> ReadMeshFile(const std::string& bytes, const std::string& name);

}  // namespace eng
