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
  void ComputeBounds();
};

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
