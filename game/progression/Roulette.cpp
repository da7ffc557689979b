/*
 * Runs the prize wheel from the start button to the prize pop-up. OnInit collects the sectors and
 * their rates, and OnOpen resets the wheel and refills the sectors. ClickStart leads to Draw,
 * directly or after a video; Draw picks the sector, commits spin and prize together, and only then
 * starts the turn. EndSpin lights the sector and schedules the pop-up. _isRotating and then
 * _announce lock the wheel until the prize is announced, and OnClose releases both.
 */
#include "game/progression/Roulette.h"

#include <stdexcept>
#include <string>

#include "engine/anim/Tween.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/scene/Fields.h"
#include "engine/scene/Node.h"
#include "game/ads/SdkMgr.h"
#include "game/core/AudioMgr.h"
#include "game/core/EventMgr.h"
#include "game/core/ResMgr.h"
#include "game/core/UIMgr.h"
#include "game/persistence/DbMgr.h"
#include "game/persistence/Ledger.h"
#include "game/persistence/SimpleStorage.h"
#include "game/progression/LuckConfig.h"

namespace Varnok {

// ---- ItemRoulette ----

void ItemRoulette::Fields(eng::FieldVisitor& v) {
  v.Ref("animator", animator);
  v.Ref("text", text);
  v.Ref("img", img);
}

const char* ItemRoulette::Picture() const { return type != 0 ? "dl_sp" : "dil_jb 1"; }

// Takes a position from 0; even ones play "light1" and odd ones "light2", so that the lights
// alternate around the wheel. The copies of num and type are what GetRewards and PlayEffect use
// later, so paying and announcing agree.
void ItemRoulette::Init(int index_) {
  index = index_;
  if (animator) animator->Play(index % 2 ? "light2" : "light1");
  const LuckSub& entry = LuckConfig::GetItems(index);
  num = entry.num;
  type = entry.type;
  if (text) text->SetText(std::to_string(num));
  if (img) img->SetSprite(ResMgr::Instance().GetImgLoadRes(Picture()));
}

// Adds the prize to the caller's payment without committing it, which lets Draw join it with the
// spent spin.
void ItemRoulette::GetRewards(Payment& pay) { type == 1 ? GetFragment(pay) : GetGold(pay); }

void ItemRoulette::GetFragment(Payment& pay) {
  std::string key(ToString(prefName::fragment1));
  // Set replaces the value, hence the sum: 5 fragments held and a prize of 3 write 8.
  pay.Set(key, pay.Get(key) + num);
}

void ItemRoulette::GetGold(Payment& pay) { pay.AddGold(num); }

void ItemRoulette::PlayEffect() {
  // The gold was paid before the wheel turned, so the prize is taken off again for the event: with
  // 150 stored and a prize of 50, listeners receive 100. A fragment prize sends no gold event.
  if (type != 1)
    EventMgr::Instance().Broadcast(EventDefines::UpdateGold,
                                   {eng::Value(DbMgr::Instance().ReadMyRoleData(EnumRoleData::GOLD) - num)});
  UIMgr::Instance().Open<BaseUI>(EnumsUI::Rewards,
                                 {eng::Value(std::string(Picture())), eng::Value(num), eng::Value("恭喜获得")});
}

// ---- Roulette ----

void Roulette::Fields(eng::FieldVisitor& v) {
  v.Ref("bg", bg);
  v.Ref("btnClose", btnClose);
  v.Ref("plane", plane);
  v.Ref("btnStart", btnStart);
  v.Ref("btnStartGray", btnStartGray);
  v.Ref("imgAd", imgAd);
  v.Ref("left", leftText);
}

std::string Roulette::LeftText(int drawTimes) {
  return drawTimes > 0 ? "今天还能转 " + std::to_string(drawTimes) + " 次" : "今天的次数用完了，明天再来";
}

// Sector -1 matches no position and so turns the glow off everywhere. A sector without a "glow"
// node is passed over.
void Roulette::Glow(int sector) {
  for (size_t i = 0; i < _itemRoulettes.size(); ++i)
    if (eng::Node* g = _itemRoulettes[i]->node()->Find("glow")) g->SetActive(static_cast<int>(i) == sector);
}

void Roulette::OnInit() {
  InitEvent();
  InitDrawRate();
  _itemRoulettes.clear();
  if (!plane) throw std::runtime_error("Roulette: the template has no wheel (\"plane\")");
  // Node names count from 1 and the vector from 0: "itemRoulette1" becomes sector 0. A missing
  // sector throws, so after this loop the vector has an entry for each position below sectorCount.
  for (int i = 1; i <= LuckyDraw::sectorCount; ++i) {
    std::string path = "itemRoulette" + std::to_string(i);
    eng::Node* n = plane->Find(path);
    auto* item = n ? n->GetComponent<ItemRoulette>() : nullptr;
    if (!item) throw std::runtime_error("Roulette: the wheel has no sector \"plane/" + path + "\"");
    _itemRoulettes.push_back(item);
  }
}

void Roulette::InitEvent() {
  if (btnStartGray)
    btnStartGray->onClick.AddListener(
        [] { UIMgr::Instance().Open<BaseUI>(EnumsUI::Notify, {eng::Value("无转动次数")}); });
  BindClose(bg, "bg");
  BindClose(btnClose, "btnClose");
  if (btnStart) btnStart->onClick.AddListener([this] { ClickStart(); });
}

// The rates use the same positions as the sectors. They are copied once at initialisation, whereas
// OnOpen reads num and type from the configuration anew.
void Roulette::InitDrawRate() {
  for (int i = 0; i < LuckyDraw::sectorCount; ++i) _rate[static_cast<size_t>(i)] = LuckConfig::GetItems(i).rate;
}

void Roulette::ShowButtons(int drawTimes) {
  if (btnStartGray) btnStartGray->node()->SetActive(LuckyDraw::ShowsGrey(drawTimes));
  if (imgAd) imgAd->SetActive(LuckyDraw::ShowsVideoMarker(drawTimes));
  if (leftText) leftText->SetText(LeftText(drawTimes));
}

// The angle is remembered as given, beside the node's rotation, so the next frame can be compared
// with it and the next spin can start from it.
void Roulette::SetAngle(float a) {
  _angle = a;
  if (plane) plane->SetLocalEulerAngles({0, 0, a});
}

void Roulette::OnOpen(const eng::Params&) {
  ShowButtons(SimpleStorage::Instance().GetInt(prefName::drawTimes));
  SetAngle(0);
  // -1 means that nothing has been drawn since opening; the snapshot then reports the sector as
  // null.
  _drawn = -1;
  Glow(-1);
  for (size_t i = 0; i < _itemRoulettes.size(); ++i) _itemRoulettes[i]->Init(static_cast<int>(i));
}

void Roulette::ClickStart() {
  if (_isRotating || _announce) return;  // the last prize is still to be announced
  int drawTimes = SimpleStorage::Instance().GetInt(prefName::drawTimes);
  switch (LuckyDraw::ActionFor(drawTimes)) {
    case LuckyDraw::StartAction::None: break;
    case LuckyDraw::StartAction::Free: Draw(); break;
    // Draw runs later, from the callback, which is why it tests the lock again and reads the
    // number of spins afresh.
    case LuckyDraw::StartAction::Video: AdReward::RequestReward([this] { Draw(); }); break;
  }
}

int Roulette::GetRandomIndex() {
  return LuckyDraw::SectorForDraw(_rate, world().random().Range(1, 101));
}

// Picks a point inside the sector's own slice: for index 2 the bounds are 2 and 3 times perAngle.
// This varies where the wheel stops within the slice, not which prize is won.
int Roulette::GetRandomRotation(int index) {
  int r = world().random().Range(perAngle * index, perAngle * index + perAngle);
  return LuckyDraw::StopAngleForDraw(r);
}

void Roulette::Draw() {
  if (_isRotating || _announce) return;
  Glow(-1);
  int index = GetRandomIndex();
  int stop = GetRandomRotation(index);
  // The spin and its prize are one commit, paid before the wheel turns: closing early loses
  // nothing, and a stop at any moment leaves both or neither.
  Payment pay;
  std::string spins(ToString(prefName::drawTimes));
  // With 3 spins left, 2 is written.
  int left = pay.Get(spins) - 1;
  pay.Set(spins, left);
  _itemRoulettes[static_cast<size_t>(index)]->GetRewards(pay);
  // On failure the wheel stays still and the buttons are drawn again from the stored count.
  if (!pay.Commit()) {
    ShowButtons(SimpleStorage::Instance().GetInt(prefName::drawTimes));
    return;
  }
  _drawn = index;
  _leftAfter = left;
  if (leftText) leftText->SetText(LeftText(_leftAfter));
  // While the wheel turns the grey face shows whatever the number of spins left; EndSpin restores
  // the proper state from _leftAfter.
  if (btnStartGray) btnStartGray->node()->SetActive(true);
  if (imgAd) imgAd->SetActive(false);
  auto& tweens = eng::TweenMgr::Of(world());
  // A tween still running on the wheel would go on setting the angle alongside the new one.
  tweens.Kill(plane);
  _isRotating = true;

  // The full angle, ten turns and the stop, through every degree: a shortest-path turn would
  // drop the ten turns and creep to the stop.
  _turn = LuckyDraw::WheelTurn::For(_angle, stop);
  SetAngle(_turn.from);
  tweens.Custom(plane, _turn.duration, [this](float k) {
        float a = _turn.AngleAtProgress(k);
        // _angle still holds the previous frame's angle here, so the test has to come before
        // SetAngle; after it both angles would be equal and no peg would count as passed.
        if (LuckyDraw::PegsPassed(_angle, a) > 0) AudioMgr::Feedback("wheel_tick");  // one a frame at most
        SetAngle(a);
      })
      .SetEase(eng::Ease::OutCirc)
      .OnComplete([this] { EndSpin(); });
}

void Roulette::EndSpin() {
  // Puts the wheel exactly on the computed stop, whatever angle the last frame left.
  SetAngle(_turn.to);
  ShowButtons(_leftAfter);
  _isRotating = false;
  AudioMgr::Feedback("wheel_stop");
  // The landed sector lights up first, so the player sees where the wheel stopped before the
  // pop-up covers it.
  Glow(_drawn);
  // The pending announcement takes over the lock from _isRotating, so a click during the glow
  // starts no new spin.
  _announce = Scheduler::Instance()->ScheduleOnce(
      [this] {
        // Cleared before the pop-up opens, which unlocks the wheel for the next spin.
        _announce.Reset();
        _itemRoulettes[static_cast<size_t>(_drawn)]->PlayEffect();
      },
      kGlowTime, nullptr);
}

void Roulette::OnClose() {
  BaseUI::OnClose();
  eng::TweenMgr::Of(world()).Kill(plane);
  // Left true, it would make ClickStart and Draw return at once after the screen is reopened.
  _isRotating = false;
  // Closed while the sector glows: the prize is paid already; no pop-up opens over the home screen.
  Scheduler::Instance()->UnSchedule(_announce, false);
  _announce.Reset();
}

// "sector" is set as soon as the spin is paid and stays until the next draw or opening, so it
// names the outcome even while "spinning" is still true.
nlohmann::json Roulette::Shown() const {
  auto shown = [](const eng::Node* n) { return n && n->activeInHierarchy(); };
  nlohmann::json sectors = nlohmann::json::array();
  for (const ItemRoulette* item : _itemRoulettes)
    sectors.push_back({{"num", item->num}, {"type", item->type == 1 ? "fragments" : "gold"}});
  return {{"spinsLeft", SimpleStorage::Instance().GetInt(prefName::drawTimes)},
          {"spinning", _isRotating},
          {"angle", _angle},
          {"sector", _drawn < 0 ? nlohmann::json(nullptr) : nlohmann::json(_drawn)},
          {"grey", shown(btnStartGray ? btnStartGray->node() : nullptr)},
          {"videoMarker", shown(imgAd)},
          {"sectors", sectors}};
}

}  // namespace Varnok
