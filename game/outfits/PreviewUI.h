// The home screen: a layer of buttons over the board of the current level, with the player's
// character standing on the start line facing a close, low camera (the character preview). A tap
// on the background starts play; the other buttons lead to the other screens and the endless
// challenge. When first created it builds the board and places the character, dressed from the
// database.
#pragma once
#include <nlohmann/json.hpp>

#include "engine/ui/Button.h"
#include "engine/ui/Graphics.h"
#include "game/core/BaseUI.h"
#include "game/core/Consts.h"

namespace Varnok {

class PreviewUI : public BaseUI {
 public:
  PreviewUI() : BaseUI(EnumsUI::PreviewUI) {}
  void Fields(eng::FieldVisitor& v) override;
  void OnOpen(const eng::Params& param) override;
  void OnAfterOpen(const eng::Params& param) override;
  void OnClose() override;
  void OnDispose() override { BaseUI::OnDispose(); }

  void RefreshGold();
  // The dot on the missions button shows while a finished mission's reward waits.
  void RefreshMissionDot();
  // Starts play: the HUD opens, the numbers around the character show, this screen closes. A
  // level in progress kept from the last run is put back instead (ResumeMgr).
  void ClickBg();
  void ClickInfinite();
  // What the screen shows, for the state snapshot: the gold, whether the missions dot is on and
  // the start prompt.
  nlohmann::json Shown() const;

  eng::Button *btnHelp = nullptr, *btnMission = nullptr, *btnRoulette = nullptr, *btnRank = nullptr,
              *btnSetting = nullptr, *btnDress = nullptr, *btnInfinite = nullptr, *btnShare = nullptr, *bg = nullptr;
  eng::Text* numGold = nullptr;
  eng::Text* tapLabel = nullptr;  // the start prompt: "点击屏幕开始", or the level in progress to go on with
  bool isInfinite = false;

  static constexpr int _cameraHeight = 10;
  static constexpr int _cameraDegree = 7;
  static constexpr int _offsetZ = 6;
  static constexpr const char* kStartPrompt = "点击屏幕开始";

 protected:
  void OnInit() override;

 private:
  void InitEvent();
  // Opens a screen that a later part of the game adds; until it exists, the tap is logged.
  void OpenLater(const char* screen, const eng::Params& param = {});
  // The start prompt: "点击屏幕开始", or the level in progress that a tap goes on with.
  void RefreshPrompt();
  bool _firstOpen = true;
};

}  // namespace Varnok
