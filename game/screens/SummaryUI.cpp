#include "game/screens/SummaryUI.h"

#include "engine/core/World.h"
#include "engine/scene/Fields.h"
#include "engine/scene/Node.h"
#include "engine/ui/RectTransform.h"
#include "game/ads/SdkMgr.h"
#include "game/board/Block.h"
#include "game/board/BlockMgr.h"
#include "game/board/InfiniteChanllenge.h"
#include "game/board/LevelConfig.h"
#include "game/characters/CameraMgr.h"
#include "game/characters/Role.h"
#include "game/characters/RoleMgr.h"
#include "game/controls/Utils.h"
#include "game/core/EventMgr.h"
#include "game/core/Scheduler.h"
#include "game/core/UIMgr.h"
#include "game/outfits/ResumeMgr.h"
#include "game/persistence/DbMgr.h"
#include "game/persistence/Ledger.h"
#include "game/progression/MissionMgr.h"
#include "game/progression/ShareMgr.h"
#include "game/screens/MainUI.h"

namespace Varnok {

void SummaryUI::Listen(EventMgr& bus) {
  auto openAfter = [](bool passed, float seconds) {
    return [passed, seconds](const eng::Params& p) {
      eng::Value role = p.empty() ? eng::Value() : p[0];
      if (Scheduler* scheduler = Scheduler::Instance())
        scheduler->ScheduleOnce(
            [passed, role] { UIMgr::Instance().Open<BaseUI>(EnumsUI::SummaryUI, {eng::Value(passed), role}); },
            seconds, std::function<void()>());
    };
  };
  constexpr const char* kCaller = "SummaryUI.opener";  // not the screen's name: it hears while closed
  bus.AddStandingListener(EventDefines::RoleDied, kCaller, openAfter(false, Consts::deadTime));
  bus.AddStandingListener(EventDefines::RoleArrived, kCaller, openAfter(true, kAfterWin));
}

void SummaryUI::Fields(eng::FieldVisitor& v) {
  v.Ref("victory", victory);
  v.Ref("defeat", defeat);
  v.Ref("extraReward", extraReward);
  v.Ref("reward", reward);
  v.Ref("jump", jump);
  v.Ref("restart", restart);
  v.Ref("btnShare", btnShare);
  v.Ref("goldImg", goldImg);
}

void SummaryUI::OnInit() {
  InitEvent();
  if (jump) _jumpText = jump->node()->GetComponentInChildren<eng::Text>(true);
}

void SummaryUI::InitEvent() {
  if (reward) reward->onClick.AddListener([this] { ClickReward(Consts::GoldGain); });
  if (extraReward) extraReward->onClick.AddListener([this] { ClickExtraReward(); });
  if (jump) jump->onClick.AddListener([this] { ClickJump(); });
  if (restart) restart->onClick.AddListener([this] { ClickRestart(); });
  if (btnShare) btnShare->onClick.AddListener([] { ShareMgr::Instance().Share(); });
}

void SummaryUI::OnOpen(const eng::Params& param) {
  bool endless = InfiniteChanllenge::Instance().isInInfinite;
  if (_jumpText) _jumpText->SetText(endless ? "继续" : "跳关");
  isPass = !param.empty() && param[0].AsBool();
  role = param.size() > 1 ? param[1].As<Role>() : nullptr;
  // A restart chosen on an earlier summary must not steer this one: a won endless run paid with
  // "reward" goes home, not to a new endless board.
  isRestartInfinite = false;
  endlessWinHandled = false;
  if (victory) victory->SetActive(isPass);
  if (defeat) defeat->SetActive(!isPass);
  if (isPass && !endless) ResumeMgr::Instance().CountPass();
  interstitialDraw = world().random().Range(1, 101);
  if (interstitialDraw < kInterstitialBelow) AdInterstitial::RequestInterstitial();
}

void SummaryUI::ClickReward(int gain) {
  auto& db = DbMgr::Instance();
  // A won normal level pays and reaches the next level in one write, so that a kill before the
  // level moves on (on close) neither loses the level nor pays it a second time. A won endless
  // challenge pays with the day's win (which closes the challenge for today) in the same way.
  bool endless = InfiniteChanllenge::Instance().isInInfinite;
  int next = 0;
  if (isPass && !endless && db.CurLevel() < LevelConfig::GetMaxLv()) next = db.CurLevel() + 1;
  Payment pay;
  std::optional<int> before = db.PayLevelReward(gain, next);
  if (isPass && endless) MissionMgr::Instance().PushMissionProgress(missionIndex::mission11, 1);
  bool paid = pay.Commit();
  if (isPass && endless) {
    endlessWinHandled = true;
    if (!paid) MissionMgr::Instance().ReloadMissions();  // the win's count was not kept either
  }
  if (!paid) {
    // Nothing of the reward was kept (the notice says so), nor the level it reached: the level is
    // played again; a won endless challenge goes home, still open for today.
    db.ForgetCommitted();
    if (!endless) isPass = false;
    CloseSelf();
    // Going home sweeps the notice away with everything scheduled: it is told again there.
    if (UIMgr::Instance().GetUICounts(EnumsUI::Notify) == 0) EventMgr::Instance().Broadcast(EventDefines::SaveFailed);
    return;
  }
  int gold = before ? *before : db.ReadMyRoleData(EnumRoleData::GOLD);
  EventMgr::Instance().Broadcast(EventDefines::UpdateGold, {eng::Value(gold)});
  eng::Vec3 start{};
  if (goldImg)
    if (auto* rt = goldImg->node()->GetComponent<eng::RectTransform>()) {
      eng::Vec2 a = rt->anchoredPosition();
      start = {a.x, a.y, 0};
    }
  eng::Vec3 end{};
  if (auto* hud = UIMgr::Instance().GetUI<MainUI>(EnumsUI::MainUI)) end = hud->GetNumGoldPos();
  Utils::PlayCollectEff(start, end, EnumsUIAnim::GoldCollect);
  CloseSelf();
}

void SummaryUI::ClickExtraReward() {
  AdReward::RequestReward([this] { ClickReward(2 * Consts::GoldGain); });
}

void SummaryUI::ClickJump() {
  AdReward::RequestReward([this] {
    if (!InfiniteChanllenge::Instance().isInInfinite) isPass = true;
    isRestartInfinite = false;
    CloseSelf();
  });
}

void SummaryUI::ClickRestart() {
  isRestartInfinite = true;
  CloseSelf();
}

void SummaryUI::OnClose() {
  BaseUI::OnClose();
  if (role) role->PlayIdle();
  auto& endless = InfiniteChanllenge::Instance();
  bool continued = false;  // an endless run goes on after its death
  if (!endless.isInInfinite) {
    if (isPass && DbMgr::Instance().CurLevel() >= LevelConfig::GetMaxLv()) {
      // The last designed level: there is no next board to move to. The player goes home, told
      // that every level is cleared; the endless challenge stays open to play.
      RoleMgr::Instance().ClickHome();
      UIMgr::Instance().Open<BaseUI>(EnumsUI::Notify, {eng::Value(std::string(kAllLevelsCleared))});
      return;
    }
    if (isPass) {
      BlockMgr::Instance().Next();
      if (auto* hud = UIMgr::Instance().GetUI<MainUI>(EnumsUI::MainUI)) hud->RefreshNormal();
    } else {
      BlockMgr::Instance().Restart();
    }
  } else if (isRestartInfinite) {
    endless.Restart();
  } else if (isPass) {
    // The win counted and its kept run ended in one durable step: shown again after a kill, it
    // is not counted twice.
    if (!endlessWinHandled)
      ResumeMgr::Instance().CountAndEnd([] { MissionMgr::Instance().PushMissionProgress(missionIndex::mission11, 1); });
    RoleMgr::Instance().ClickHome();
  } else {
    // Continued after the death: the loss counted and the run kept going on from the start line,
    // with its death tile, in one durable step.
    continued = true;
    ResumeMgr::Instance().CountAndKeep([this, &endless] {
      MissionMgr::Instance().PushMissionProgress(missionIndex::mission9, 1);
      endless.ClearNumbers(true);
      if (role)
        if (Block* b = BlockMgr::Instance().GetBlock(role->pos)) b->MarkDeath();
      RoleMgr::Instance().Restart(true, false);
    });
  }
  if (!isPass || endless.isInInfinite) {
    if (!continued) RoleMgr::Instance().Restart(true, isRestartInfinite);
    if (CameraMgr* cam = CameraMgr::Instance()) cam->FollowRole();
  }
}

}  // namespace Varnok
