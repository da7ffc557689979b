#include "game/progression/Mission.h"

#include <algorithm>

#include "engine/core/World.h"
#include "game/core/BaseUI.h"
#include "game/core/EventMgr.h"
#include "game/core/UIMgr.h"
#include "game/persistence/DbMgr.h"
#include "game/persistence/Ledger.h"
#include "game/persistence/SimpleStorage.h"
#include "game/progression/MissionMgr.h"

namespace Varnok {

Mission::Mission(int id_, const MissionSub& entry, bool fromDB)
    : id(id_), index(entry.index), rewardType(entry.rewardType), name(entry.name), desc(entry.desc) {
  if (fromDB) return;
  // Only variants that have both a target and a reward can be drawn; an entry without any keeps
  // a target and reward of 0.
  size_t variants = std::min(entry.condition.size(), entry.num.size());
  if (variants == 0) return;
  // The upper bound is exclusive: with three variants the draw gives 0, 1 or 2.
  randomNum = eng::World::Current().random().Range(0, static_cast<int>(variants));
  condition = entry.condition[static_cast<size_t>(randomNum)];
  num = entry.num[static_cast<size_t>(randomNum)];
}

bool Mission::IsAchieved() const {
  float scale = missionScale::GetScale("mission" + std::to_string(index));
  // Dividing by a missing scale gives infinity for any progress and nothing for none.
  if (scale == 0.0f) return progress > 0;
  // With a scale of 60 and a target of 1, progress 59 gives 0.98 and falls short, while 60 gives 1
  // and passes.
  return static_cast<float>(progress) / scale >= static_cast<float>(condition);
}

int Mission::ShownTarget() const {
  float scale = missionScale::GetScale("mission" + std::to_string(index));
  // The cast cuts off the fraction, so adding 0.5 rounds to the nearest whole number.
  return scale > 0 ? static_cast<int>(static_cast<float>(condition) * scale + 0.5f) : condition;
}

std::string Mission::ShownDesc() const {
  std::string text = desc;
  if (auto at = text.find("{0}"); at != std::string::npos) text.replace(at, 3, std::to_string(ShownTarget()));
  return text;
}

void Mission::SetProgress(int progress_) {
  progress = progress_;
  // progress is assigned first because IsAchieved reads it. When mission0 itself gets there, the
  // nested push finds it already achieved and returns, which ends the recursion.
  if (IsAchieved()) MissionMgr::Instance().PushMissionProgress(missionIndex::mission0, 1);
  DbMgr::Instance().SetMission(id, "PROGRESS", std::to_string(progress));
}

void Mission::SetClaimed(bool isClaimed_) {
  isClaimed = isClaimed_;
  DbMgr::Instance().SetMission(id, "ISCLAIMED", isClaimed ? "1" : "0");
}

bool Mission::GetRewards() {
  if (isClaimed) return false;
  // The reward and the claim are one commit: a stop in between can neither pay twice nor lose it.
  Payment pay;
  std::optional<int> goldBefore;
  if (rewardType != 0) {
    std::string key(ToString(prefName::fragment1));
    pay.Set(key, pay.Get(key) + num);
  } else {
    goldBefore = pay.AddGold(num);  // saturates; an unreadable gold is left alone
  }
  DbMgr::Instance().SetMission(id, "ISCLAIMED", "1");
  if (!pay.Commit()) return false;
  isClaimed = true;
  std::string picture = "dl_sp";
  if (rewardType == 0) {
    int gold = goldBefore ? *goldBefore : DbMgr::Instance().ReadMyRoleData(EnumRoleData::GOLD);
    EventMgr::Instance().Broadcast(EventDefines::UpdateGold, {eng::Value(gold)});
    picture = "dil_jb 1";
  }
  UIMgr::Instance().Open<BaseUI>(EnumsUI::Rewards, {eng::Value(picture), eng::Value(num), eng::Value("任务完成")});
  return true;
}

}  // namespace Varnok
