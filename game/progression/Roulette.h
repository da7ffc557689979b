// The lucky wheel: ten prize sectors on a wheel under a fixed pointer, three spins a day (the
// first free, the other two each after a rewarded video). A spin draws a sector by the configured
// rates, pays its prize at once, turns the wheel ten times in five seconds onto that sector and
// then announces the prize. The decisions come from LuckyDraw; this screen draws, pays and
// animates.
#pragma once
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/anim/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphics.h"
#include "game/core/BaseUI.h"
#include "game/core/Consts.h"
#include "game/core/Scheduler.h"
#include "game/progression/LuckyDraw.h"

namespace Varnok {

class Payment;

// One prize sector: its amount and picture, and its light animation.
class ItemRoulette : public eng::Component {
 public:
  void Fields(eng::FieldVisitor& v) override;
  // Shows entry `index` of the prize table and starts the sector's lights ("light1" on even
  // sectors, "light2" on odd ones, so neighbours blink in turn).
  void Init(int index);
  // Adds the prize to the payment: fragments for type 1, gold otherwise.
  void GetRewards(Payment& pay);
  // Announces the prize: the gold label rolls from the amount before it, and the rewards pop-up
  // shows the picture and the amount under "恭喜获得".
  void PlayEffect();

  eng::Animator* animator = nullptr;
  eng::Text* text = nullptr;
  eng::Image* img = nullptr;
  int index = 0;
  int num = 0;
  int type = 0;  // 1 fragments, otherwise gold

 private:
  void GetFragment(Payment& pay);
  void GetGold(Payment& pay);
  const char* Picture() const;
};

class Roulette : public BaseUI {
 public:
  Roulette() : BaseUI(EnumsUI::Roulette) {}
  void Fields(eng::FieldVisitor& v) override;
  void OnOpen(const eng::Params& param) override;
  void OnClose() override;
  void OnDispose() override { BaseUI::OnDispose(); }

  // The start button: a free spin, a rewarded video whose reward spins, or nothing.
  void ClickStart();
  // One spin; nothing while one runs or its prize is about to be announced.
  void Draw();
  // How long the landed sector glows before the prize pop-up opens over the wheel.
  static constexpr float kGlowTime = 0.5f;
  // The line that tells the spins left today.
  static std::string LeftText(int drawTimes);
  int GetRandomIndex();
  int GetRandomRotation(int index);

  // The wheel's angle about z in degrees (not brought into one turn: a spin's ten turns show).
  float angle() const { return _angle; }
  bool isRotating() const { return _isRotating; }
  // What the wheel shows now, for the state snapshot.
  nlohmann::json Shown() const;

  eng::Button* bg = nullptr;
  eng::Button* btnClose = nullptr;  // the round close face at the panel's top right
  eng::Node* plane = nullptr;
  eng::Button* btnStart = nullptr;
  eng::Button* btnStartGray = nullptr;
  eng::Node* imgAd = nullptr;
  eng::Text* leftText = nullptr;  // how many spins are left today ("left" in the template)
  int rotations = LuckyDraw::rotations;
  static constexpr int perAngle = LuckyDraw::perAngle;

 protected:
  void OnInit() override;

 private:
  void InitEvent();
  void InitDrawRate();
  void SetAngle(float a);
  void ShowButtons(int drawTimes);
  void EndSpin();

  std::vector<ItemRoulette*> _itemRoulettes;
  LuckyDraw::Rates _rate{};
  bool _isRotating = false;
  float _angle = 0;
  int _drawn = -1;      // the sector of the running or last spin; -1 before the first
  int _leftAfter = 0;   // spins left once the running spin ends
  LuckyDraw::WheelTurn _turn;
  TaskHandle _announce;  // the prize pop-up, due once the landed sector has glowed
  void Glow(int sector);  // lights one sector's glow (-1: none)
};

}  // namespace Varnok
