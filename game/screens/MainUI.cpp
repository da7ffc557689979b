/*
 * Shows the player's gold, tools and level during play and runs the timed bomb reveal. Events and
 * OnOpen fill the labels, and Update hands the play time and countdown to ResumeMgr each frame so
 * that a later opening can take them up again. The reveal starts from a reward callback or from
 * Resume; both go through StartShowBomb, whose scheduled task counts down and ends it. The task
 * handle tells whether a countdown is running, and OnClose cancels it after pushing the minutes
 * played.
 */
#include "game/screens/MainUI.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "engine/assets/AssetCatalogue.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/scene/Fields.h"
#include "engine/scene/Node.h"
#include "game/ads/SdkMgr.h"
#include "game/board/BlockMgr.h"
#include "game/board/InfiniteChanllenge.h"
#include "game/characters/DragMgr.h"
#include "game/characters/Role.h"
#include "game/characters/RoleMgr.h"
#include "game/characters/SkinConfig.h"
#include "game/controls/Utils.h"
#include "game/core/EventMgr.h"
#include "game/core/ResMgr.h"
#include "game/core/UIMgr.h"
#include "game/outfits/ResumeMgr.h"
#include "game/persistence/DbMgr.h"
#include "game/persistence/TimeMgr.h"
#include "game/progression/MissionMgr.h"

namespace Varnok {

void MainUI::Fields(eng::FieldVisitor& v) {
  v.Ref("numGold", numGold);
  v.Ref("btnPause", btnPause);
  v.Ref("numTool", numTool);
  v.Ref("toolImg", toolImg);
  v.Ref("btnShowBomb", btnShowBomb);
  v.Ref("levels", levels);
  v.Ref("lastLevel", lastLevel);
  v.Ref("nextLevel", nextLevel);
}

void MainUI::OnInit() {
  InitEvent();
  if (toolImg) _dragExt = toolImg->node()->GetComponent<DragExt>();
  // Two levels above the label, so hiding it takes the whole previous-level group away and not
  // just the number.
  if (lastLevel && lastLevel->node()->parent()) _lastLevelShow = lastLevel->node()->parent()->parent();
  if (btnShowBomb) {
    _bombText = btnShowBomb->node()->GetComponentInChildren<eng::Text>(true);
    if (_bombText) _bombText->node()->SetActive(false);
    _btnImg = btnShowBomb->node()->GetComponentInChildren<eng::Image>(true);
    _videoIcon = btnShowBomb->node()->Find("video");  // where the countdown shows while it runs
    // The button's own colour is kept here because SetBtnGray overwrites it and later needs it
    // back.
    if (_btnImg) _btnColor = _btnImg->color;
  }
}

void MainUI::InitEvent() {
  if (btnPause)
    btnPause->onClick.AddListener([] {
      if (eng::World::Current().resources().HasTemplate(std::string("UI/") + EnumsUI::SettingMain))
        UIMgr::Instance().Open(EnumsUI::SettingMain);
      else
        eng::Log("HUD: \"", EnumsUI::SettingMain, "\" is not in this build yet");
    });
  SetBackButton(btnPause);  // in a level the back key pauses
  if (btnShowBomb) btnShowBomb->onClick.AddListener([this] { ClickShowBomb(); });
  auto& events = EventMgr::Instance();
  events.AddListener(EventDefines::UpdateGold, _uiname, [this](const eng::Params& p) {
    // The first parameter is the amount to roll to; an event without parameters rolls the label to
    // 0.
    Utils::ScrollNum(numGold, p.empty() ? 0 : p[0].AsInt());
  });
  events.AddListener(EventDefines::UpdateTool, _uiname, [this](const eng::Params&) {
    if (Role* role = RoleMgr::Instance().GetMyRole(); role && numTool) numTool->SetText(std::to_string(role->GetTools()));
  });
}

void MainUI::OnOpen(const eng::Params&) {
  // Play time counts from here to the close, in either mode and across the levels played
  // meanwhile (the summary refreshes the strip without closing the HUD).
  curTime = TimeMgr::GetCurStamp(false);
  isInInfinite = InfiniteChanllenge::Instance().isInInfinite;
  if (levels) levels->node()->SetActive(!isInInfinite);
  RefreshGold();
  if (Role* role = RoleMgr::Instance().GetMyRole(); role && numTool) numTool->SetText("x" + std::to_string(role->GetTools()));
  RefreshToolBg();
  if (isInInfinite) {
    if (levels && levels->node()->parent()) levels->node()->parent()->SetActive(false);
  } else {
    RefreshNormal();
  }
  // A level in progress put back: its play time and show-bombs countdown go on.
  if (auto hud = ResumeMgr::Instance().TakeHud()) Resume(hud->playSeconds, hud->bombRunsLeft);
}

void MainUI::Update(float) {
  // The HUD's numbers go in first, so Watch runs with this frame's play time and countdown.
  ResumeMgr::Instance().TellHud(PlayedSeconds(), BombRunsLeft());
  ResumeMgr::Instance().Watch();
}

void MainUI::RefreshNormal() {
  int lv = DbMgr::Instance().CurLevel();
  if (levels) levels->SetText(std::to_string(lv));
  // Level 1 has no level before it. Its label below still receives "0", but the hidden group keeps
  // that from showing.
  if (_lastLevelShow) _lastLevelShow->SetActive(lv > 1);
  if (lastLevel) lastLevel->SetText(lv - 1 < 0 ? "" : std::to_string(lv - 1));
  if (nextLevel) nextLevel->SetText(std::to_string(lv + 1));
  // Undoes the hiding done by an opening in infinite mode.
  if (levels && levels->node()->parent()) levels->node()->parent()->SetActive(true);
}

void MainUI::RefreshGold() {
  if (numGold) numGold->SetText(std::to_string(DbMgr::Instance().ReadMyRoleData(EnumRoleData::GOLD)));
}

void MainUI::RefreshToolBg() {
  Role* role = RoleMgr::Instance().GetMyRole();
  if (!role || !toolImg) return;
  int id = role->GetDressId(EnumDressPart::weaponR);
  // A negative id leaves the icon as the layout drew it; the range check below does the same for
  // an id beyond the table.
  if (id < 0) return;
  const auto* items = AccessoryConfig::GetItems(EnumDressPart::weapon);
  if (!items || static_cast<size_t>(id) >= items->size()) return;
  if (auto sprite = ResMgr::Instance().GetImgLoadRes((*items)[static_cast<size_t>(id)].toolBg)) {
    toolImg->SetSprite(sprite);
    toolImg->color = {1, 1, 1, 1};
    // The picture replaces the flag the layout draws for an item without one.
    eng::Node* icon = toolImg->node();
    for (size_t i = 0; i < icon->childCount(); ++i) icon->GetChild(i)->SetActive(false);
  }
}

void MainUI::SetBtnGray(bool isGrey) {
  if (btnShowBomb) btnShowBomb->SetInteractable(!isGrey);
  if (!_btnImg) return;
  // Alpha 0.99 marks the grey look; the colour is also washed out so it reads as disabled.
  if (isGrey) {
    // The mean brightness is squeezed into 0.25 to 0.75: a white button turns 0.75 grey and a
    // black one 0.25.
    float l = (_btnColor.r + _btnColor.g + _btnColor.b) / 3;
    _btnImg->color = {0.5f * l + 0.25f, 0.5f * l + 0.25f, 0.5f * l + 0.25f, 0.99f};
  } else {
    // Alpha returns to exactly 1, since Shown reports anything below that as grey.
    _btnImg->color = {_btnColor.r, _btnColor.g, _btnColor.b, 1};
  }
}

eng::Vec3 MainUI::GetNumGoldPos() const { return numGold ? numGold->node()->position() : eng::Vec3{}; }

void MainUI::ClickShowBomb() {
  // Stops a second video from being requested while bombs are already shown.
  if (BlockMgr::Instance().isShowBomb) return;
  AdReward::RequestReward([this] { RewardShowBomb(); });
}

void MainUI::RewardShowBomb() {
  // The power-up's count and the kept run's countdown are one durable step: after a kill the
  // power-up either goes on or was never counted.
  auto& resume = ResumeMgr::Instance();
  resume.CountAndKeep([this, &resume] {
    StartShowBomb(Consts::showBombTime);
    MissionMgr::Instance().PushMissionProgress(missionIndex::mission7, 1);
    // Told after StartShowBomb, because BombRunsLeft gives 0 until the task exists; the full
    // countdown is what gets kept.
    resume.TellHud(PlayedSeconds(), BombRunsLeft());
  });
}

void MainUI::StartShowBomb(int runsLeft) {
  SetBtnGray(true);
  auto& board = BlockMgr::Instance();
  // Set before the surrounding blocks are updated, just as the countdown's end clears it before
  // its own update, so both updates run under the new state.
  board.isShowBomb = true;
  board.UpdateSurroundBlocks(RoleMgr::Instance().GetMyRolePos());
  // Counts the seconds already used, not those left: with a ten-second reveal, a fresh start gives
  // 0 and one resumed with 4 seconds left gives 6.
  _bombShown = Consts::showBombTime - runsLeft;
  if (_bombText) {
    _bombText->SetText(std::to_string(runsLeft));
    _bombText->node()->SetActive(true);
    if (_videoIcon) _videoIcon->SetActive(false);
  }
  _task = Scheduler::Instance()->Schedule(
      [this] {
        // With ten seconds the label starts at 10 and the first run writes 9. The tenth run writes
        // 0, brings the count to 10 and ends the reveal. Resumed with 4 left, the runs write 3, 2,
        // 1 and 0.
        if (_bombText) _bombText->SetText(std::to_string(Consts::showBombTime - 1 - _bombShown));
        if (++_bombShown >= Consts::showBombTime) {
          // Dropped before the reveal ends, so that BombRunsLeft gives 0 and Resume could start a
          // new countdown.
          _task.Reset();
          EndShowBomb();
          BlockMgr::Instance().UpdateSurroundBlocks(RoleMgr::Instance().GetMyRolePos());
        }
      },
      1.0f, runsLeft, [this] { EndShowBomb(); });
}

// Sets fixed states and counts nothing, so running it from both the last tick and the scheduler's
// completion callback gives the same result as running it once.
void MainUI::EndShowBomb() {
  SetBtnGray(false);
  BlockMgr::Instance().isShowBomb = false;
  if (_bombText) _bombText->node()->SetActive(false);
  if (_videoIcon) _videoIcon->SetActive(true);
}

int MainUI::PlayedMinutes() const { return PlayedSeconds() / 60; }

int MainUI::PlayedSeconds() const {
  int64_t seconds = TimeMgr::GetCurStamp(false) - curTime;
  return seconds > 0 ? static_cast<int>(seconds) : 0;  // a clock set back counts nothing
}

// The handle decides, not the count: a countdown cancelled by OnClose leaves _bombShown partway,
// which would otherwise read as seconds still to run.
int MainUI::BombRunsLeft() const { return _task ? Consts::showBombTime - _bombShown : 0; }

void MainUI::Resume(int playedSeconds, int bombRunsLeft) {
  // Backdates the opening stamp: at clock 1000 with 90 seconds played it becomes 910, so
  // PlayedSeconds goes on from 90.
  curTime = TimeMgr::GetCurStamp(false) - playedSeconds;
  // The cap keeps _bombShown from starting below zero. A countdown already running is left alone,
  // so two tasks never share the counter.
  if (bombRunsLeft > 0 && !_task) StartShowBomb(std::min(bombRunsLeft, static_cast<int>(Consts::showBombTime)));
}

// Absent labels become null. The previous level and the countdown are also null while hidden, so
// stale text in them is not reported as visible.
nlohmann::json MainUI::Shown() const {
  auto textOf = [](const eng::Text* t) { return t ? nlohmann::json(t->text()) : nlohmann::json(nullptr); };
  auto shown = [](const eng::Node* n) { return n && n->activeInHierarchy(); };
  return {{"gold", textOf(numGold)},
          {"flags", textOf(numTool)},
          {"levelStrip", levels && shown(levels->node()->parent())},
          {"level", textOf(levels)},
          {"lastLevel", shown(_lastLevelShow) ? textOf(lastLevel) : nlohmann::json(nullptr)},
          {"nextLevel", textOf(nextLevel)},
          {"showBomb",
           {{"interactable", btnShowBomb && btnShowBomb->interactable()},
            {"countdown", _bombText && shown(_bombText->node()) ? textOf(_bombText) : nlohmann::json(nullptr)},
            {"grey", _btnImg && _btnImg->color.a < 1.0f}}}};
}

void MainUI::OnClose() {
  BaseUI::OnClose();
  // Whole minutes are pushed, so 150 seconds count as 2 and a stay under a minute as 0. After
  // Resume this includes the time played before the level was put back.
  MissionMgr::Instance().PushMissionProgress(missionIndex::mission6, PlayedMinutes());
  if (_task) Scheduler::Instance()->UnSchedule(_task, false);
  _task.Reset();
}

}  // namespace Varnok
