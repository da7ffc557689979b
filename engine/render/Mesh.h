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

// Unit-sized primitives centred on the origin: "box" (1 x 1 x 1), "quad" (1 x 1 in the xy plane,
// facing -z), "plane" (1 x 1 in the xz plane, facing +y), "sphere" (diameter 1), "cylinder"
// (diameter 1, height 1), "capsule" (diameter 1, height 2), "cone" (base diameter 1, height 1,
// base at y = -0.5), "roundbox" (the box with rounded edges), "tile" (a board tile's cap,
// 1 x 0.12 x 1, top face at y = 0, rounded edges).
class MeshLibrary {
 public:
  // The primitive of that name, made on first use; nullptr for an unknown name.
  const Mesh* Get(const std::string& name);
  static std::unique_ptr<Mesh> Make(const std::string& name);

 private:
  std::map<std::string, std::unique_ptr<Mesh>> meshes_;
};

}  // namespace eng
