/*
 * Gives pooled scene objects their names and simple transform calls. Awake must run before the
 * transform calls, because they work through the node it stores in _go and _tf.
 */
#include "game/core/BaseObj.h"

#include <algorithm>
#include <cctype>

#include "engine/anim/Tween.h"

namespace Varnok {

void BaseObj::Awake() {
  _go = node();
  _tf = node();
}

void BaseObj::Reset() {
  _tf->SetLocalScale({1, 1, 1});
  _tf->SetLocalEulerAngles({0, 0, 0});
}

void BaseObj::UpdateObj(const std::string& name, const std::string& path) {
  _name = name;
  std::transform(_name.begin(), _name.end(), _name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  _capitalName = name;
  _path = path;
  // Runs last so that an override of Init can already read both names and the path: "Cube" is by
  // now stored as "cube" and "Cube".
  Init();
}

void BaseObj::TweenRotation(eng::Vec3 angle, float time) {
  auto& tweens = eng::TweenMgr::Of(world());
  tweens.Kill(_tf);
  tweens.Rotate(_tf, angle, time, eng::RotateMode::Fast).SetEase(eng::Ease::Linear);
}

void BaseObj::SetRotation(eng::Vec3 angle) { _tf->SetLocalEulerAngles(angle); }
void BaseObj::SetParent(eng::Node* tf) { _tf->SetParent(tf); }
void BaseObj::SetScale(eng::Vec3 scale) { _tf->SetLocalScale(scale); }
void BaseObj::SetPos(eng::Vec3 pos) { _tf->SetLocalPosition(pos); }
void BaseObj::SetActive(bool isShow) { _go->SetActive(isShow); }

}  // namespace Varnok
