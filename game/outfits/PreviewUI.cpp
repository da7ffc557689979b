/*
 * Moves the game between its preview pose and its play pose. OnInit wires the buttons and prepares
 * board and character, OnOpen then brings camera and character into the preview, and OnClose sends
 * them back. Two flags carry state between these calls: _firstOpen separates the start of the game
 * from a return home, and isInfinite tells OnClose which camera time to use. Taps that start play
 * go through ResumeMgr first, so that a kept run wins over a fresh start.
 */
#include "game/outfits/PreviewUI.h"

#include "engine/assets/AssetCatalogue.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/scene/Fields.h"
#include "engine/scene/Node.h"
#include "game/board/BlockMgr.h"
#include "game/board/InfiniteChanllenge.h"
#include "game/characters/CameraMgr.h"
#include "game/characters/Role.h"
#include "game/characters/RoleMgr.h"
#include "game/characters/SkinConfig.h"
#include "game/controls/Utils.h"
#include "game/core/EventMgr.h"
#include "game/core/ResMgr.h"
#include "game/core/UIMgr.h"
#include "game/persistence/DbMgr.h"
#include "game/progression/MissionMgr.h"
#include "game/progression/MissionUI.h"
#include "game/progression/ShareMgr.h"
#include "game/outfits/ResumeMgr.h"

namespace Varnok {

void PreviewUI::Fields(eng::FieldVisitor& v) {
  v.Ref("btnHelp", btnHelp);
  v.Ref("btnMission", btnMission);
  v.Ref("btnRoulette", btnRoulette);
  v.Ref("btnRank", btnRank);
  v.Ref("btnSetting", btnSetting);
  v.Ref("btnDress", btnDress);
  v.Ref("btnInfinite", btnInfinite);
  v.Ref("btnShare", btnShare);
  v.Ref("bg", bg);
  v.Ref("numGold", numGold);
  v.Ref("tapLabel", tapLabel);
}

void PreviewUI::OnInit() {
  // Comes before the early return below, because a screen made again has new buttons that need
  // their listeners too.
  InitEvent();
  // The first home screen of a run builds the board and brings the character into being; one
  // made again later (after a disposal) finds both in place.
  if (RoleMgr::Instance().GetMyRole()) return;
  // The board has to exist before LoadPending at the end, which compares the kept run's size and
  // tiles with it.
  BlockMgr::Instance().GenBlockMap();
  auto ids = WearableDressIds(DbMgr::Instance().ReadMyRoleDressIds());
  // The worn character's id makes the lookup key, so id 2 asks for "role2"; a key without a value
  // falls back to "Dog".
  std::string key = "role" + std::to_string(ids[EnumDressPart::Charac]);
  auto path = Enums::Instance().GetValue(key);
  RoleMgr::Instance().InitRoles(path ? *path : std::string("Dog"), true);
  if (Role* role = RoleMgr::Instance().GetMyRole()) role->UpdateAllDress(ids, false);
  // A level in progress kept from the last run: the start prompt offers to go on with it.
  ResumeMgr::Instance().LoadPending();
}

void PreviewUI::OpenLater(const char* screen, const eng::Params& param) {
  if (world().resources().HasTemplate(std::string("UI/") + screen))
    UIMgr::Instance().Open(screen, param);
  else
    eng::Log("home screen: \"", screen, "\" is not in this build yet");
}

void PreviewUI::InitEvent() {
  // A button that is not bound is skipped, so a layout may leave some out.
  auto on = [](eng::Button* b, std::function<void()> f) {
    if (b) b->onClick.AddListener(std::move(f));
  };
  on(btnHelp, [] { UIMgr::Instance().Open(EnumsUI::HelpUI); });
  on(btnMission, [this] { OpenLater(EnumsUI::MissionUI); });
  on(btnRoulette, [this] { OpenLater(EnumsUI::Roulette); });
  on(btnRank, [this] { OpenLater(EnumsUI::RankUI); });
  on(btnSetting, [this] { OpenLater(EnumsUI::SettingMain); });
  on(btnDress, [this] {
    // The dress screen receives its values by position: this screen, then the preview camera's
    // height (10) and angle (7).
    UIMgr::Instance().Open(EnumsUI::DressMain, {eng::Value(static_cast<eng::Object*>(this)), eng::Value(_cameraHeight),
                                                eng::Value(_cameraDegree)});
  });
  on(btnInfinite, [this] { ClickInfinite(); });
  on(btnShare, [] { ShareMgr::Instance().Share(); });
  on(bg, [this] { ClickBg(); });
  EventMgr::Instance().AddListener(EventDefines::UpdateMission, _uiname,
                                   [this](const eng::Params&) { RefreshMissionDot(); });
  // The new amount comes with the event; an event without one scrolls to 0 and does not read the
  // database, as RefreshGold does.
  EventMgr::Instance().AddListener(EventDefines::UpdateGold, _uiname, [this](const eng::Params& p) {
    Utils::ScrollNum(numGold, p.empty() ? 0 : p[0].AsInt());
  });
}

// The first open must not clear ResumeMgr, or the run that OnInit has just loaded would be lost
// before the prompt could offer it. On later opens the clearing comes before RefreshPrompt, which
// then shows the plain start text.
void PreviewUI::OnOpen(const eng::Params&) {
  // Back home from a level: that attempt is over.
  if (!_firstOpen) ResumeMgr::Instance().Clear();
  CameraMgr* cam = CameraMgr::Instance();
  if (cam) cam->SetLightStr(0);
  if (Role* role = RoleMgr::Instance().GetMyRole()) {
    eng::Vec3 target = role->GetTransform()->position() + eng::Vec3{0, 0, static_cast<float>(_offsetZ)};
    // The first open places camera and character at once; later ones move both over the same time,
    // so that they arrive together. The flag drops only when there is a character to place.
    if (_firstOpen) {
      if (cam) cam->SetPos(target, _cameraHeight, _cameraDegree);
      role->SetRotation({0, 180, 0});
      _firstOpen = false;
    } else {
      if (cam) cam->TweenCameraPos(target, _cameraHeight, _cameraDegree, Consts::cameraMoveTime);
      role->TweenRotation({0, 180, 0}, Consts::cameraMoveTime);
    }
  }
  RefreshGold();
  RefreshMissionDot();
  RefreshPrompt();
}

void PreviewUI::RefreshPrompt() {
  if (!tapLabel) return;
  std::string resume = ResumeMgr::Instance().Prompt();
  tapLabel->SetText(resume.empty() ? kStartPrompt : resume);
}

void PreviewUI::RefreshMissionDot() {
  if (!btnMission) return;
  if (eng::Node* dot = btnMission->node()->Find("dot")) dot->SetActive(HasRewardWaiting());
}

nlohmann::json PreviewUI::Shown() const {
  eng::Node* dot = btnMission ? btnMission->node()->Find("dot") : nullptr;
  // A label that is not bound is reported as null, which keeps it apart from an empty text. The
  // dot counts as shown only if its parents are active as well.
  return {{"gold", numGold ? nlohmann::json(numGold->text()) : nlohmann::json(nullptr)},
          {"missionDot", dot && dot->activeInHierarchy()},
          {"prompt", tapLabel ? nlohmann::json(tapLabel->text()) : nlohmann::json(nullptr)}};
}

void PreviewUI::OnAfterOpen(const eng::Params& param) {
  // A first parameter of true opens the help by pressing its button, so the button's own listener
  // does the work. The type is tested before AsBool, and other parameters are ignored.
  if (!param.empty() && std::holds_alternative<bool>(param[0].storage()) && param[0].AsBool() && btnHelp)
    btnHelp->onClick.Invoke();
}

void PreviewUI::RefreshGold() {
  if (numGold) numGold->SetText(std::to_string(DbMgr::Instance().ReadMyRoleData(EnumRoleData::GOLD)));
}

void PreviewUI::ClickBg() {
  // The level in progress kept from the last run, put back as it was.
  if (ResumeMgr::Instance().Resume()) return;
  // Reached only when nothing was pending: Resume opens the HUD and closes this screen itself, so
  // going on after it would do both twice.
  UIMgr::Instance().Open(EnumsUI::MainUI);
  BlockMgr::Instance().UpdateSurroundBlocks(RoleMgr::Instance().GetMyRolePos());
  CloseSelf();
}

void PreviewUI::OnClose() {
  BaseUI::OnClose();
  CameraMgr* cam = CameraMgr::Instance();
  if (cam) cam->SetLightStr(1);
  // The flag is read for both movements and reset only at the end, so that the next close starts
  // from the normal time again.
  float t = isInfinite ? Consts::cameraInfinitMoveTime : Consts::cameraMoveTime;
  if (cam) cam->TweenFollowRole(t, nullptr);
  if (Role* role = RoleMgr::Instance().GetMyRole()) role->TweenRotation({0, 0, 0}, t);
  isInfinite = false;
}

void PreviewUI::ClickInfinite() {
  // The endless challenge is won once a day.
  if (Mission* won = MissionMgr::Instance().GetMission(11); won && won->IsAchieved()) {
    UIMgr::Instance().Open<BaseUI>(EnumsUI::Notify, {eng::Value("已完成今日挑战")});
    return;
  }
  // Today's endless run kept from the last run goes on where it was.
  if (const auto& kept = ResumeMgr::Instance().pending(); kept && kept->endless) {
    // Set before Resume, which closes this screen and so needs the flag in place for OnClose.
    isInfinite = true;
    ResumeMgr::Instance().Resume();
    return;
  }
  isInfinite = true;
  // Only a new run gets this far, so going on with a kept one adds nothing to mission4 here. The
  // old board is cleared before the endless one is generated, and the character restarts once the
  // new board is there.
  MissionMgr::Instance().PushMissionProgress(missionIndex::mission4, 1);
  BlockMgr::Instance().ClearBlockMap();
  InfiniteChanllenge::Instance().GenBlockMap();
  RoleMgr::Instance().Restart(true, true);
  ClickBg();
}

}  // namespace Varnok
