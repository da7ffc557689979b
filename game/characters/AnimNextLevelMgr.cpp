#include "game/characters/AnimNextLevelMgr.h"

#include "game/board/BlockMgr.h"
#include "game/characters/CameraMgr.h"
#include "game/characters/RoleMgr.h"
#include "game/core/Consts.h"
#include "game/core/MapNode.h"
#include "game/core/ResMgr.h"
#include "game/core/Scheduler.h"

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
  // Every step of the change after the fog comes up is a job of the scheduler with the fog's
  // removal as its interrupt: home and restart cancel every job with its interrupt, so whichever
  // step they cut short, the fog goes with it. (The rise used to end in the camera tween's own
  // callback, which the camera's next tween dropped silently, fog and all.)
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
  CameraMgr* cam = CameraMgr::Instance();
  if (!cam) {
    atTop();
    return;
  }
  cam->TweenUp(nullptr);
  Scheduler::Instance()->ScheduleOnce(atTop, Consts::timeNextLv, [this] { RecycleCloud(); });
}

}  // namespace Varnok
