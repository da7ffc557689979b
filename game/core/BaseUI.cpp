/*
 * Gives a screen its identity and its shared ways of closing. Awake settles the name and the
 * canvas before OnInit, so a derived screen can already use both there, and the close button and
 * the back key end in the same click.
 */
#include "game/core/BaseUI.h"

#include <stdexcept>

#include "engine/render/RenderComponents.h"
#include "engine/scene/Node.h"
#include "engine/scene/Template.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "game/core/EventMgr.h"
#include "game/core/ResMgr.h"
#include "game/core/UIMgr.h"

namespace Varnok {

void BaseUI::Awake() {
  _go = node();
  _tf = node();
  auto tpl = ResMgr::Instance().GetUILoadRes(_path);
  // Listeners must be filed under this name, since OnDispose removes by it; without a template the
  // node's name stands in.
  _uiname = tpl ? tpl->name() : node()->name();
  _canvas = node()->GetComponentInChildren<eng::Canvas>(true);
  // The UI camera is the camera component's; it fills in the canvas's camera when it exists.
  if (_canvas) _canvas->renderMode = eng::CanvasRenderMode::ScreenSpaceCamera;
  OnInit();
}

void BaseUI::OnDispose() { EventMgr::Instance().RemoveListener(_uiname); }

void BaseUI::CloseSelf() { UIMgr::Instance().Close(_path, _go); }

void BaseUI::BindClose(eng::Button* button, const char* field) {
  if (!button) throw std::runtime_error("screen \"" + _path + "\": its template sets no \"" + field + "\" button");
  button->onClick.AddListener([this] { CloseSelf(); });
  if (!_backButton) _backButton = button;
}

bool BaseUI::OnBackKey() {
  // While the button cannot be pressed the key is declined too, and PressBack reports Nothing.
  if (!_backButton || !_backButton->IsInteractable()) return false;
  _backButton->Press();
  return true;
}

void BaseUI::SetSortingOrder(int order) {
  _sortingOrder = order;
  if (_canvas) _canvas->sortingOrder = order;
}

int BaseUI::GetSortingOrder() const { return _canvas ? _canvas->sortingOrder : _sortingOrder; }

}  // namespace Varnok
