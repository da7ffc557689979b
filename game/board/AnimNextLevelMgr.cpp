#include "game/board/AnimNextLevelMgr.h"

#include "game/board/BlockMgr.h"
#include "game/characters/CameraMgr.h"
#include "game/characters/RoleMgr.h"
#include "game/core/Consts.h"
#include "game/core/MapNode.h"
#include "game/core/Scheduler.h"
#include "game/screens/ResMgr.h"

namespace Varnok {

void AnimNextLevelMgr::GenCloud() {
  if (!_cloud) {
    _cloud = eng::World::Current().Instantiate(ResMgr::Instance().GetPrefabLoadRes(EnumsPrefab::Fog).get());
    _cloud->SetParent(MapNode::instance()->BlocksNode);
    _cloud->SetLocalEulerAngles({0, 180, 0});
  }
  _cloud->SetActive(true);
}

void AnimNextLevelMgr::RecycleCloud() {
  if (_cloud) _cloud->SetActive(false);
}

void AnimNextLevelMgr::PlayAnim() {
  GenCloud();
  CameraMgr* cam = CameraMgr::Instance();
  auto atTop = [this] {
    BlockMgr::Instance().Restart();
    RoleMgr::Instance().Restart(true, true);
    Scheduler::Instance()->ScheduleOnce(
        [this] {
          // The fog goes when the camera is back down, on the scheduler's clock: a swipe during
          // the descent re-aims the camera but cannot keep the fog on.
          if (CameraMgr* c = CameraMgr::Instance()) c->TweenFollowRole(nullptr);
          Scheduler::Instance()->ScheduleOnce([this] { RecycleCloud(); }, Consts::cameraMoveTime,
                                              [this] { RecycleCloud(); });
        },
        1.0f, [this] { RecycleCloud(); });
  };
  if (cam)
    cam->TweenUp(atTop);
  else
    atTop();
}

}  // namespace Varnok
