// The level summary: a victory or a defeat layout when a level or an endless run ends. Its
// buttons share the level reached, pay gold (twice as much after a rewarded video), skip a failed level or revive in the
// endless challenge after a video, or restart; closing it moves the game on. Now and then it
// shows an interstitial.
#pragma once
#include "engine/ui/Button.h"
#include "engine/ui/Graphics.h"
#include "game/core/BaseUI.h"
#include "game/core/Consts.h"
#include "game/core/EventMgr.h"

namespace Varnok {

class Role;

class SummaryUI : public BaseUI {
 public:
  // The notice after the last designed level is won.
  static constexpr const char* kAllLevelsCleared = "全部关卡已通关！去试试无尽挑战吧";
  SummaryUI() : BaseUI(EnumsUI::SummaryUI) {}
  // Opens the summary when an attempt ends: 1.5 s after a death (passed false), 1.6 s after the
  // goal is reached (passed true), once the scene of the outcome has played. Going home before
  // then drops it with every scheduled task.
  static void Listen(EventMgr& bus);
  static constexpr float kAfterWin = 1.6f;
  void Fields(eng::FieldVisitor& v) override;
  // [0] bool passed (false without parameters), [1] the player's Role.
  void OnOpen(const eng::Params& param) override;
  void OnClose() override;
  void OnDispose() override { BaseUI::OnDispose(); }

  void ClickReward(int gain);
  void ClickExtraReward();
  void ClickJump();
  void ClickRestart();

  eng::Node* victory = nullptr;
  eng::Node* defeat = nullptr;
  eng::Button* extraReward = nullptr;
  eng::Button* reward = nullptr;
  eng::Button* jump = nullptr;
  eng::Button* restart = nullptr;
  eng::Button* btnShare = nullptr;  // the won level's share button
  eng::Image* goldImg = nullptr;
  bool isPass = false;
  bool isRestartInfinite = false;
  Role* role = nullptr;
  // The reward of a won endless challenge was handled (paid with the day's win, or refused by a
  // failed save): closing counts nothing more.
  bool endlessWinHandled = false;

  static constexpr int kInterstitialBelow = 30;  // a draw of 1..100 below this shows one
  int interstitialDraw = 0;                      // the draw of the last open

 protected:
  void OnInit() override;

 private:
  void InitEvent();
  eng::Text* _jumpText = nullptr;
};

}  // namespace Varnok
