// Notices and pop-ups: the one-second notice "Notify" and the pop-up of an item won "Rewards".
#pragma once
#include "engine/ui/Button.h"
#include "engine/ui/Graphics.h"
#include "game/core/BaseUI.h"
#include "game/core/Consts.h"

namespace Varnok {

// A short notice: shows its message and closes itself one second (game time) later. It draws as
// a screen-space overlay, above every camera-space screen whatever their sorting orders.
class Notify : public BaseUI {
 public:
  // Said when a rewarded button is pressed while the player's privacy answer keeps videos off.
  static constexpr const char* kVideosOff = "视频广告已关闭\n可在设置·广告与隐私中开启";
  // Said when a payment (a reward, a purchase, a spin) could not be saved and nothing changed.
  static constexpr const char* kSaveFailed = "保存失败，请检查存储空间";

  Notify() : BaseUI(EnumsUI::Notify) {}
  void Fields(eng::FieldVisitor& v) override;
  void OnOpen(const eng::Params& param) override;
  eng::Text* desc = nullptr;

 protected:
  void OnInit() override;
};

// The pop-up of an item won: [0] sprite name, [1] count, [2] title, [3] description (optional).
// Texts the parameters do not reach keep their previous content, except the description, which
// is emptied without a fourth parameter. A tap on the background closes it.
class Rewards : public BaseUI {
 public:
  Rewards() : BaseUI(EnumsUI::Rewards) {}
  void Fields(eng::FieldVisitor& v) override;
  void OnOpen(const eng::Params& param) override;
  eng::Text* title = nullptr;
  eng::Button* bg = nullptr;
  eng::Button* btnClose = nullptr;  // the round close face at the panel's top right
  eng::Image* img = nullptr;
  eng::Text* num = nullptr;
  eng::Text* desc = nullptr;

 protected:
  void OnInit() override { InitEvent(); }

 private:
  void InitEvent();
};

}  // namespace Varnok
