// The level change after a win: fog over the board, the camera rises, the next board replaces
// the old one at the top, and after a pause the camera comes back down to the character.
#pragma once
#include "engine/core/World.h"
#include "engine/scene/Node.h"

namespace Varnok {

class AnimNextLevelMgr {
 public:
  static AnimNextLevelMgr& Instance() { return eng::World::Current().Single<AnimNextLevelMgr>(); }
  void PlayAnim();
  void GenCloud();
  void RecycleCloud();
  eng::Node* cloud() const { return _cloud; }
  bool FogShown() const { return _cloud && _cloud->activeSelf(); }

 private:
  eng::Node* _cloud = nullptr;
};

}  // namespace Varnok
