// Scrolls the texture of a 3D object's material: the offset moves by `uvOffsetSpeed` per second
// and wraps into -1 .. 1. With `pauseTimer` it follows game time (and stops with it), otherwise
// real time. The object gets its own copy of the material on its first frame.
#pragma once
#include "engine/math/Math.h"
#include "engine/scene/Component.h"

namespace eng {
class MeshRenderer;
struct Material;
}  // namespace eng

class UVAnimation : public eng::Component {
 public:
  UVAnimation() { SetTicking(true); }
  void Fields(eng::FieldVisitor& v) override;
  void Awake() override;
  void Start() override;
  void Update(float dt) override;
  void OnDestroy() override;

  bool pauseTimer = false;
  eng::Vec2 uvDefaultTiling{1, 1};
  eng::Vec2 uvDefaultOffset{0, 0};
  eng::Vec2 uvOffsetSpeed{0, 0};
  eng::Color matDefaultColor{1, 1, 1, 1};

  eng::Vec2 offset() const { return m_offset; }

 private:
  eng::MeshRenderer* _renderer = nullptr;
  eng::Material* _mat = nullptr;
  eng::Vec2 m_offset{0, 0};
  eng::Vec2 m_tiling{1, 1};
};
