// The smallest complete screen, the pattern the game's screens follow: the name passed to the
// base, OnInit calling InitEvent, which binds the controls, and OnClose/OnDispose calling the
// base first. Its one button closes it.
#pragma once
#include "engine/ui/Button.h"
#include "game/core/BaseUI.h"

namespace Varnok {

class Template : public BaseUI {
 public:
  static constexpr const char* Name = "Template";
  Template() : BaseUI(Name) {}
  void Fields(eng::FieldVisitor& v) override;
  void OnOpen(const eng::Params& param) override {}
  void OnClose() override { BaseUI::OnClose(); }
  void OnDispose() override { BaseUI::OnDispose(); }

  eng::Button* _button = nullptr;

 protected:
  void OnInit() override { InitEvent(); }

 private:
  void InitEvent();
};

}  // namespace Varnok
