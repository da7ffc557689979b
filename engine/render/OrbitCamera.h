// Turns its node around a target point when the first touch (the mouse) drags: horizontal
// movement turns around the vertical axis, vertical movement tilts, within limits.
#pragma once
#include "engine/math/Math.h"
#include "engine/scene/Component.h"

namespace eng {

class OrbitCamera : public Component {
 public:
  OrbitCamera() { SetTicking(true); }
  void Fields(FieldVisitor& v) override;
  void Start() override { Apply(); }
  void Update(float dt) override;
  // Aims at a sphere so that it fills the view of a camera with this vertical field of view and
  // aspect ratio.
  void Frame(Vec3 center, float radius, float fovY, float aspect);
  void Apply();

  Vec3 target{0, 0, 0};
  float distance = 5;
  float yaw = 30, pitch = 35;      // degrees
  float degreesPerPixel = 0.35f;
  float minPitch = -80, maxPitch = 85;
};

}  // namespace eng
