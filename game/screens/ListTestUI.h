// A developer's screen for trying the list controls (`open ListTestUI` in a script or from the
// viewer): a hundred numbered rows in a seven-row scroll view, each with a 3D character standing
// on its panel, clipped to the view. Not reachable from the game's own screens.
#pragma once
#include "engine/ui/Button.h"
#include "game/core/BaseUI.h"

namespace Varnok {

class VirtualList;

class ListTestUI : public BaseUI {
 public:
  static constexpr const char* Name = "ListTestUI";
  static constexpr int kElements = 100;
  ListTestUI() : BaseUI(Name) {}
  void Fields(eng::FieldVisitor& v) override;
  void OnOpen(const eng::Params& param) override;
  void OnClose() override { BaseUI::OnClose(); }
  void OnDispose() override { BaseUI::OnDispose(); }

  eng::Button* _close = nullptr;
  VirtualList* _list = nullptr;

 protected:
  void OnInit() override { InitEvent(); }

 private:
  void InitEvent();
};

}  // namespace Varnok
