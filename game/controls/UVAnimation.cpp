/*
 * Shifts a material's texture offset a little each frame. Awake looks for the renderer and
 * switches the component off if there is none, Start takes the material and writes the starting
 * offset and tiling, and Update does nothing until Start has done so.
 */
#include "game/controls/UVAnimation.h"

#include "engine/assets/Assets.h"
#include "engine/core/World.h"
#include "engine/render/RenderComponents.h"
#include "engine/scene/Fields.h"
#include "engine/scene/Node.h"

void UVAnimation::Fields(eng::FieldVisitor& v) {
  v.Field("pauseTimer", pauseTimer);
  v.Field("uvDefaultTiling", uvDefaultTiling);
  v.Field("uvDefaultOffset", uvDefaultOffset);
  v.Field("uvOffsetSpeed", uvOffsetSpeed);
  v.Field("matDefaultColor", matDefaultColor);
}

void UVAnimation::Awake() {
  _renderer = node()->GetComponent<eng::MeshRenderer>();
  if (!_renderer) {
    SetEnabled(false);
    return;
  }
  // The tint is the material's colour.
  if (_renderer->sharedMaterial()) _renderer->material().color = matDefaultColor;
}

void UVAnimation::Start() {
  if (!_renderer) return;
  _mat = &_renderer->material();
  m_offset = uvDefaultOffset;
  m_tiling = uvDefaultTiling;
  _mat->textureOffset = m_offset;
  _mat->textureScale = m_tiling;
}

void UVAnimation::Update(float) {
  // With no speed on either axis the offset written by Start stays as it is.
  if (!_mat || (uvOffsetSpeed.x == 0 && uvOffsetSpeed.y == 0)) return;
  auto& time = world().time();
  float dt = pauseTimer ? time.deltaTime() : time.unscaledDeltaTime();
  auto step = [dt](float& o, float speed) {
    o += speed * dt;
    // One whole turn is taken off instead of going back to 0, so the movement keeps its remainder:
    // 0.95 plus 0.1 gives 1.05, which becomes 0.05.
    if (o > 1) o -= 1;
    if (o < -1) o += 1;
  };
  step(m_offset.x, uvOffsetSpeed.x);
  step(m_offset.y, uvOffsetSpeed.y);
  _mat->textureOffset = m_offset;
}

// The material copy belongs to the renderer; this component only lets go of it.
void UVAnimation::OnDestroy() { _mat = nullptr; }
