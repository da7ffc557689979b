#include "game/Game.h"

#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "engine/core/World.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Node.h"
#include "engine/scene/Template.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ads/AdService.h"
#include "engine/audio/Audio.h"
#include "engine/ads/AdStandInView.h"
#include "engine/platform/Input.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/InputField.h"
#include "game/GameStart.h"
#include "game/board/Block.h"
#include "game/board/BlockData.h"
#include "game/board/BlockMgr.h"
#include "game/board/InfiniteChanllenge.h"
#include "game/characters/AnimNextLevelMgr.h"
#include "game/characters/DragMgr.h"
#include "game/characters/DragMgr.h"
#include "game/characters/Role.h"
#include "game/characters/RoleMgr.h"
#include "game/board/LevelConfig.h"
#include "game/characters/CameraMgr.h"
#include "game/characters/SkinConfig.h"
#include "game/controls/BtnExt.h"
#include "game/controls/BtnSound.h"
#include "game/controls/PanelExt.h"
#include "game/controls/Underline.h"
#include "game/controls/VirtualList.h"
#include "game/core/AddrMgr.h"
#include "game/core/AudioMgr.h"
#include "game/core/MapNode.h"
#include "game/core/UIMgr.h"
#include "game/persistence/DbMgr.h"
#include "game/persistence/StoredRun.h"
#include "game/persistence/SimpleStorage.h"
#include "game/persistence/SqliteHelper.h"
#include "game/persistence/TimeMgr.h"
#include "game/progression/LuckConfig.h"
#include "game/progression/MissionConfig.h"
#include "game/progression/MissionMgr.h"
#include "game/progression/MissionUI.h"
#include "game/progression/Roulette.h"
#include "game/controls/ImgCircle.h"
#include "game/controls/ImgSector.h"
#include "game/controls/ImgTriangle.h"
#include "game/controls/UVAnimation.h"
#include "game/outfits/DressMain.h"
#include "game/outfits/PreviewUI.h"
#include "game/outfits/ResumeMgr.h"
#include "game/screens/ControlsTestUI.h"
#include "game/screens/LoadUI.h"
#include "game/screens/MainUI.h"
#include "game/screens/Notices.h"
#include "game/progression/RankUI.h"
#include "game/screens/ModifyCountryUI.h"
#include "game/screens/ModifyNameUI.h"
#include "game/screens/SettingMain.h"
#include "game/verification/VerifyUI.h"
#include "game/screens/SummaryUI.h"
#include "game/controls/InputFieldExt.h"
#include "game/controls/SliderExt.h"
#include "game/screens/TopUI.h"
#include "game/core/Scheduler.h"
#include "game/screens/HelpUI.h"
#include "game/screens/ListTestUI.h"
#include "game/screens/Template.h"

namespace Varnok {

std::vector<std::string> DefaultAssetRoots() { return {FERNLOCK_ASSET_DIR, FERNLOCK_GENERATED_DIR}; }

namespace {

// What the game does when the board tells an outcome: the summary opens, the missions count (kept
// with the run they happened on), and leaving a level brings the home screen back.
void InstallGameListeners(EventMgr& bus) {
  SummaryUI::Listen(bus);
  ResumeMgr::Listen(bus);
  bus.AddStandingListener(EventDefines::LeftLevel, "Home", [](const eng::Params&) {
    if (auto* hud = UIMgr::Instance().GetUI<BaseUI>(EnumsUI::MainUI)) hud->CloseSelf();
    UIMgr::Instance().Open<BaseUI>(EnumsUI::PreviewUI, {});
  });
}

}  // namespace

void RegisterComponents(eng::ComponentRegistry& r) {
  // Moments of the lower layers that the ones above act on: a scheduler's start checks the day,
  // the next level flies the camera over the fog, and the day's rollover makes the missions
  // afresh (the same day reads them back).
  Scheduler::SetStartAction(&TimeMgr::CheckCrossDay);
  BlockMgr::SetLevelChangeAction([] { AnimNextLevelMgr::Instance().PlayAnim(); });
  TimeMgr::SetDayActions({[] { MissionMgr::Instance().InitMissions(); }, [] { MissionMgr::Instance().GetMissions(); }});
  EventMgr::AddInstaller(&InstallGameListeners);
  r.Register<GameStart>("GameStart");
  r.Register<MapNode>("MapNode");
  r.Register<AddrMgr>("AddrMgr");
  r.Register<SqliteHelper>("SqliteHelper");
  r.Register<Scheduler>("Scheduler");
  r.Register<Block>("Block");
  r.Register<DragExt>("DragExt");
  r.Register<PanelExt>("PanelExt");
  r.Register<BtnExt>("BtnExt");
  r.Register<BtnSound>("BtnSound");
  r.Register<Underline>("Underline");
  r.Register<VirtualList>("VirtualList");
  r.Register<CameraMgr>("CameraMgr");
  r.Register<HelpUI>("HelpUI");
  r.Register<Template>("Template");
  r.Register<ListTestUI>("ListTestUI");
  r.Register<AudioMgr>("AudioMgr");
  r.Register<LoadUI>("LoadUI");
  r.Register<TopUI>("TopUI");
  r.Register<PreviewUI>("PreviewUI");
  r.Register<MainUI>("MainUI");
  r.Register<SummaryUI>("SummaryUI");
  r.Register<Rewards>("Rewards");
  r.Register<Notify>("Notify");
  r.Register<SettingMain>("SettingMain");
  r.Register<ModifyNameUI>("ModifyNameUI");
  r.Register<ModifyCountryUI>("ModifyCountryUI");
  r.Register<RankUI>("RankUI");
  r.Register<ItemRank>("ItemRank");
  r.Register<VerifyUI>("VerifyUI");
  r.Register<InputFieldExt>("InputFieldExt");
  r.Register<ControlsTestUI>(ControlsTestUI::kName);
  r.Register<DressMain>("DressMain");
  r.Register<Roulette>("Roulette");
  r.Register<ItemRoulette>("ItemRoulette");
  r.Register<MissionUI>("MissionUI");
  r.Register<ItemMission>("ItemMission");
  r.Register<SliderExt>("SliderExt");
  r.Register<::UVAnimation>("UVAnimation");
  r.Register<::ImgCircle>("ImgCircle");
  r.Register<::ImgTriangle>("ImgTriangle");
  r.Register<ImgSector>("ImgSector");
}

void StartGame(eng::World& world) {
  auto scene = world.resources().LoadTemplate("Scenes/Main");
  if (!scene) throw std::runtime_error("the first scene (builtin/Scenes/Main.json) is missing");
  world.LoadScene(*scene);
}

namespace {
// Every preference key with its current value, each read as the type it is kept as.
nlohmann::json PrefsSnapshot() {
  auto& prefs = SimpleStorage::Instance();
  nlohmann::json p = nlohmann::json::object();
  for (int i = static_cast<int>(prefName::curLevel); i <= static_cast<int>(prefName::verifyID); ++i) {
    auto key = static_cast<prefName>(i);
    std::string name(ToString(key));
    switch (SimpleStorage::TypeOf(key)) {
      case PrefType::Text: p[name] = prefs.GetString(key); break;
      case PrefType::Float: p[name] = prefs.GetFloat(key); break;
      case PrefType::Int: p[name] = prefs.GetInt(key); break;
    }
  }
  return p;
}
}  // namespace

namespace {

// The player's character: template, [column, row], alive, flags left, the height of its feet
// and of the surface it stands on, and outfit ids by slot.
nlohmann::json CharacterSnapshot() {
  Role* role = RoleMgr::Instance().GetMyRole();
  if (!role) return nullptr;
  nlohmann::json outfit = nlohmann::json::object();
  for (auto& [part, id] : role->GetDressIds()) outfit[std::string(ToString(part))] = id;
  return {{"template", role->GetPath()},
          {"pos", {role->pos.col, role->pos.row}},
          {"alive", role->isLive},
          {"stepping", role->isAnim},
          {"flags", role->GetTools()},
          {"feetY", role->FeetY()},
          {"tileTopY", RoleMgr::Instance().TileTopY(*role)},
          {"outfit", outfit}};
}

// The board on screen: its size and, row by row, each tile's kind, shown digit (or null),
// flag, walked mark and bomb marker.
nlohmann::json BoardSnapshot() {
  auto& bm = BlockMgr::Instance();
  auto& inf = InfiniteChanllenge::Instance();
  if (bm.GetBlockMap().empty()) return nullptr;
  int rows = static_cast<int>(bm.GetMatrixLen(false)), cols = static_cast<int>(bm.GetMatrixLen(true));
  nlohmann::json tiles = nlohmann::json::array();
  for (int r = 0; r < rows; ++r) {
    nlohmann::json row = nlohmann::json::array();
    for (int c = 0; c < cols; ++c) {
      Block* b = bm.GetBlock(r, c);
      BlockData* d = b ? b->GetData() : nullptr;
      if (!d) {
        row.push_back(nullptr);
        continue;
      }
      int shown = b->ShownNumber();
      row.push_back({{"kind", std::string(ToString(d->type()))},
                     {"digit", shown < 0 ? nlohmann::json(nullptr) : nlohmann::json(shown)},
                     {"flagged", d->isFlag()},
                     {"walked", b->IsSink()},
                     {"bombMarker", b->HasBombMarker()}});
    }
    tiles.push_back(row);
  }
  return {{"rows", rows}, {"cols", cols}, {"endless", inf.isInInfinite}, {"showBombs", bm.isShowBomb}, {"tiles", tiles}};
}

// "SCREEN/CHILD/PATH" of a node inside an open screen (the form `tap` takes), or its path from
// the scene root when no open screen holds it.
std::string ControlPath(eng::Node* n) {
  for (auto& e : UIMgr::Instance().OpenScreens())
    if (n == e.node || n->IsChildOf(e.node)) return n == e.node ? e.name : e.name + "/" + n->PathFrom(e.node);
  return n->PathFrom(nullptr);
}

// The text input that has the focus (its path and text) and the dropdown whose list is open.
nlohmann::json InputSnapshot(eng::World& world) {
  nlohmann::json in;
  eng::InputField* f = eng::InputField::Focused(world);
  in["focused"] = f ? nlohmann::json(ControlPath(f->node())) : nlohmann::json(nullptr);
  // What is typed into the real-name form stays out of every snapshot.
  bool secret = f && f->node()->GetComponentInParent<VerifyUI>();
  in["text"] = f && !secret ? nlohmann::json(f->text()) : nlohmann::json(nullptr);
  in["keyboard"] = world.device().keyboardVisible();
  eng::Dropdown* d = eng::Dropdown::Expanded(world);
  in["dropdownOpen"] = d ? nlohmann::json(ControlPath(d->node())) : nlohmann::json(nullptr);
  return in;
}

// The recycling lists of the open screens: which elements their rows show, top to bottom, and
// the first and last element that can be seen in the view.
nlohmann::json ListsSnapshot() {
  nlohmann::json out = nlohmann::json::array();
  for (auto& e : UIMgr::Instance().OpenScreens()) {
    std::vector<VirtualList*> lists;
    e.node->GetComponentsInChildren(lists);
    for (VirtualList* l : lists) {
      nlohmann::json rows = nlohmann::json::array();
      int first = -1, last = -1;
      eng::Rect view{};
      bool clipped = eng::ClipRectOf(l->Content ? l->Content->node() : l->node(), view);
      for (VirtualListItem* r : l->virtualListItems) {
        int index = r->Data ? r->Data->index : -1;
        rows.push_back(index);
        eng::Vec2 c[4];
        r->curRectTransform->GetCanvasCorners(c);
        bool seen = !clipped || (c[2].y > view.y && c[0].y < view.y + view.height);
        if (seen && index >= 0) {
          if (first < 0 || index < first) first = index;
          last = std::max(last, index);
        }
      }
      nlohmann::json pos = nullptr;
      if (l->scrollRect) pos = std::round(static_cast<double>(l->scrollRect->normalizedPosition().y) * 1000) / 1000;  // 0 bottom, 1 top
      out.push_back({{"screen", e.name},
                     {"path", l->node()->PathFrom(e.node)},
                     {"elements", l->DataList.size()},
                     {"rows", rows},
                     {"shown", {first, last}},
                     {"position", pos},
                     {"recycledMost", l->recycledMost()}});
    }
  }
  return out;
}

// The sound channels: the music source and each effect channel with its clip and the clip's
// length in seconds, whether it plays, loops and its volume.
nlohmann::json AudioSnapshot() {
  AudioMgr* audio = AudioMgr::Instance();
  if (!audio) return nullptr;
  auto source = [](const eng::AudioSource& src) {
    return nlohmann::json{{"clip", src.clip() ? nlohmann::json(src.clip()->name) : nlohmann::json(nullptr)},
                          {"seconds", src.clip() ? src.clip()->length : 0.0},
                          {"playing", src.isPlaying()},
                          {"loop", src.loop()},
                          {"volume", src.volume()}};
  };
  nlohmann::json effects = nlohmann::json::array();
  for (size_t i = 0; i < audio->channelCount(); ++i) effects.push_back(source(audio->channel(static_cast<int>(i))));
  return {{"music", source(*audio->bgmAudio())}, {"effects", effects}};
}

}  // namespace

nlohmann::json StateSnapshot(eng::World& world) {
  nlohmann::json s;
  s["frame"] = world.time().frameCount();
  s["time"] = world.time().time();
  s["timeScale"] = world.time().timeScale();
  s["clock"] = world.clock().Now().ToString();
  s["seed"] = world.random().seed();
  s["maxLevel"] = LevelConfig::GetMaxLv();
  // The open screens from the bottom of the stack to the top.
  nlohmann::json screens = nlohmann::json::array();
  for (auto& e : UIMgr::Instance().OpenScreens()) screens.push_back({{"name", e.name}, {"order", e.order}});
  auto& ads = eng::AdService::Of(world);
  // The ad service's privacy dialog covers every screen while it asks.
  if (ads.privacyDialogShowing()) screens.push_back({{"name", eng::kPrivacyDialogName}, {"order", eng::kPrivacyDialogOrder}});
  s["screens"] = screens;
  nlohmann::json roots = nlohmann::json::array();
  for (size_t i = 0; i < world.rootCount(); ++i) roots.push_back(world.GetRoot(i)->name());
  s["sceneRoots"] = roots;
  s["mapReady"] = MapNode::instance() != nullptr;
  auto& db = DbMgr::Instance();
  s["gold"] = db.ReadMyRoleData(EnumRoleData::GOLD);
  s["name"] = db.ReadMyName();
  s["country"] = db.MyCountry();
  s["level"] = db.CurLevel();
  s["prefs"] = PrefsSnapshot();
  s["role"] = CharacterSnapshot();
  if (CameraMgr* cam = CameraMgr::Instance()) {
    eng::Vec3 p = cam->node()->position(), e = cam->node()->eulerAngles();
    s["camera"] = {{"pos", {p.x, p.y, p.z}}, {"rot", {e.x, e.y, e.z}}};
  } else {
    s["camera"] = nullptr;
  }
  s["board"] = BoardSnapshot();
  s["fog"] = AnimNextLevelMgr::Instance().FogShown();
  s["fragments"] = SimpleStorage::Instance().GetInt(prefName::fragment1);
  // The day's missions as the game holds them now (not loaded from the table by this read).
  nlohmann::json missions = nlohmann::json::array();
  for (const Mission& m : MissionMgr::Instance().missionsNow())
    missions.push_back({{"index", m.index}, {"progress", m.progress}, {"condition", m.condition}, {"claimed", m.isClaimed}});
  s["missions"] = missions;
  auto* home = UIMgr::Instance().GetUI<PreviewUI>(EnumsUI::PreviewUI);
  s["home"] = home ? home->Shown() : nlohmann::json(nullptr);
  // The HUD's shown values while it is open.
  auto* hud = UIMgr::Instance().GetUI<MainUI>(EnumsUI::MainUI);
  s["hud"] = hud ? hud->Shown() : nlohmann::json(nullptr);
  // The missions screen while it is open: the missions in list order and its row objects.
  auto* missionUI = UIMgr::Instance().GetUI<MissionUI>(EnumsUI::MissionUI);
  s["missionUI"] = missionUI ? missionUI->Shown() : nlohmann::json(nullptr);
  // The lucky wheel while it is open: spins left, a spin running, the angle and the drawn sector.
  auto* wheel = UIMgr::Instance().GetUI<Roulette>(EnumsUI::Roulette);
  s["roulette"] = wheel ? wheel->Shown() : nlohmann::json(nullptr);
  auto* settings = UIMgr::Instance().GetUI<SettingMain>(EnumsUI::SettingMain);
  s["settings"] = settings ? settings->Shown() : nlohmann::json(nullptr);
  auto* nameDialog = UIMgr::Instance().GetUI<ModifyNameUI>(EnumsUI::ModifyNameUI);
  s["nameDialog"] = nameDialog ? nameDialog->Shown() : nlohmann::json(nullptr);
  auto* countryDialog = UIMgr::Instance().GetUI<ModifyCountryUI>(EnumsUI::ModifyCountryUI);
  s["countryDialog"] = countryDialog ? countryDialog->Shown() : nlohmann::json(nullptr);
  auto* rank = UIMgr::Instance().GetUI<RankUI>(EnumsUI::RankUI);
  s["rank"] = rank ? rank->Shown() : nlohmann::json(nullptr);
  auto* verify = UIMgr::Instance().GetUI<VerifyUI>(EnumsUI::VerifyUI);
  s["verify"] = verify ? verify->Shown() : nlohmann::json(nullptr);
  s["input"] = InputSnapshot(world);
  s["audio"] = AudioSnapshot();
  if (auto* controls = UIMgr::Instance().GetUI<ControlsTestUI>(ControlsTestUI::kName)) s["controlsTest"] = controls->Shown();
  // The text of the notice on screen, if one is.
  auto* notice = UIMgr::Instance().GetUI<Notify>(EnumsUI::Notify);
  s["notice"] = notice && notice->desc ? nlohmann::json(notice->desc->text()) : nlohmann::json(nullptr);
  auto* shop = UIMgr::Instance().GetUI<DressMain>(EnumsUI::DressMain);
  s["shop"] = shop ? shop->Shown() : nlohmann::json(nullptr);
  // The outfit as the database row holds it (what the next start dresses the character in).
  nlohmann::json stored = nlohmann::json::object();
  for (auto& [part, id] : db.ReadMyRoleDressIds()) stored[std::string(ToString(part))] = id;
  s["storedOutfit"] = stored;
  // The level in progress as the database keeps it: what the next start would go on with.
  static constexpr const char* kOutcome[] = {"playing", "dead", "arrived"};
  if (std::optional<StoredRun> run = RunStore::Load())
    s["storedRun"] = {{"endless", run->endless},
                      {"level", run->level},
                      {"outcome", kOutcome[static_cast<int>(run->outcome)]},
                      {"role", {run->role.col, run->role.row}},
                      {"flagsLeft", run->flagsLeft}};
  else
    s["storedRun"] = nullptr;
  s["lists"] = ListsSnapshot();
  static constexpr const char* kShowing[] = {"nothing", "interstitial", "rewarded"};
  s["ads"] = {{"mode", eng::ToString(ads.mode())},
              {"banner", ads.bannerVisible()},
              {"showing", kShowing[static_cast<int>(ads.showing())]},
              {"interstitials", ads.interstitialsShown()},
              {"rewardedVideos", ads.rewardedShown()},
              {"rewards", ads.rewardsGranted()},
              {"consent", eng::ToString(ads.storedConsent())},
              {"consentInForce", eng::ToString(ads.consent())},
              {"privacyDialog", ads.privacyDialogShowing()},
              {"ready", ads.initialized()}};
  // Every text offered for sharing this run, in order (what a friend would have received).
  s["share"] = world.device().sharedTexts;
  return s;
}

}  // namespace Varnok
