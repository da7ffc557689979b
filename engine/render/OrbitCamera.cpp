/*
 * Keeps a node on a sphere around a target, looking at it, from yaw, pitch and distance. Dragging
 * changes the angles and Apply places the node; Frame only sets target and distance, which show at
 * the next Apply.
 */
#include "engine/render/OrbitCamera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/World.h"
#include "engine/platform/Input.h"
#include "engine/scene/Fields.h"
#include "engine/scene/Node.h"

namespace eng {

void OrbitCamera::Fields(FieldVisitor& v) {
  v.Field("target", target);
  v.Field("distance", distance);
  v.Field("yaw", yaw);
  v.Field("pitch", pitch);
}

void OrbitCamera::Update(float) {
  Input& in = world().input();
  if (in.touchCount() > 0) {
    const Touch& t = in.GetTouch(0);
    if (t.phase == TouchPhase::Moved) {
      yaw += t.deltaPosition.x * degreesPerPixel;
      pitch = std::clamp(pitch - t.deltaPosition.y * degreesPerPixel, minPitch, maxPitch);
    }
  }
  Apply();
}

void OrbitCamera::Frame(Vec3 center, float radius, float fovY, float aspect) {
  target = center;
  float halfY = fovY * kDeg2Rad * 0.5f;
  float halfX = std::atan(std::tan(halfY) * aspect);
  // The narrower angle decides. Radius 1 at 60 degrees and aspect 1 gives 1 / sin(30) * 1.05 =
  // 2.1.
  float half = std::min(halfX, halfY);
  distance = std::max(radius, 0.05f) / std::sin(half) * 1.05f;
}

void OrbitCamera::Apply() {
  Quat r = Quat::Euler({pitch, yaw, 0});
  node()->SetRotation(r);
  node()->SetPosition(target - (r * Vec3{0, 0, 1}) * distance);
}

}  // namespace eng
