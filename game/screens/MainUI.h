// The in-level HUD: gold, flags left with the flag icon that flags are dragged from, the level
// strip (previous, current, next), the pause button and the show-bombs power-up, which after a
// rewarded video reveals the bombs around the character for ten seconds.
#pragma once
#include <cstdint>

#include <nlohmann/json.hpp>

#include "engine/math/Math.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphics.h"
#include "game/core/BaseUI.h"
#include "game/core/Consts.h"
#include "game/core/Scheduler.h"

namespace Varnok {

class DragExt;

class MainUI : public BaseUI {
 public:
  MainUI() : BaseUI(EnumsUI::MainUI) { SetTicking(true); }
  void Fields(eng::FieldVisitor& v) override;
  void OnOpen(const eng::Params& param) override;
  void OnClose() override;
  void OnDispose() override { BaseUI::OnDispose(); }
  // While the HUD is open the level in progress is kept as the player changes it (ResumeMgr).
  void Update(float) override;

  void RefreshNormal();
  void RefreshGold();
  void RefreshToolBg();
  void SetBtnGray(bool isGrey);
  eng::Vec3 GetNumGoldPos() const;
  void ClickShowBomb();

  eng::Text* numGold = nullptr;
  eng::Button* btnPause = nullptr;
  eng::Text* numTool = nullptr;
  eng::Image* toolImg = nullptr;
  eng::Button* btnShowBomb = nullptr;
  eng::Text* levels = nullptr;
  eng::Text* lastLevel = nullptr;
  eng::Text* nextLevel = nullptr;
  bool isInInfinite = false;
  int64_t curTime = 0;  // clock stamp of the opening: play time counts from here
  // Whole minutes since the HUD opened.
  int PlayedMinutes() const;
  // Seconds since the HUD opened, and the show-bombs countdown's seconds still to run (0 when
  // bombs are not shown): what a level in progress keeps of the HUD.
  int PlayedSeconds() const;
  int BombRunsLeft() const;
  // A level in progress put back: its play time goes on from `playedSeconds`, and bombs shown
  // when it was kept are shown for the `bombRunsLeft` seconds they had left.
  void Resume(int playedSeconds, int bombRunsLeft);

  // What the HUD shows now, for the state snapshot.
  nlohmann::json Shown() const;

 protected:
  void OnInit() override;

 private:
  void InitEvent();
  void RewardShowBomb();
  // Shows the bombs around the character with the countdown at `runsLeft` seconds.
  void StartShowBomb(int runsLeft);
  void EndShowBomb();

  DragExt* _dragExt = nullptr;
  eng::Text* _bombText = nullptr;
  eng::Node* _lastLevelShow = nullptr;
  eng::Image* _btnImg = nullptr;
  eng::Node* _videoIcon = nullptr;  // the show-bombs button's video icon, hidden while it counts
  eng::Color _btnColor{1, 1, 1, 1};
  TaskHandle _task;
  int _bombShown = 0;  // the countdown's runs so far
};

}  // namespace Varnok
