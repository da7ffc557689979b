// Script commands for screens: `open NAME` opens a screen with no parameters, `tap
// SCREEN/CHILD/PATH` taps a control of an open screen the way a finger would (a press and a
// release at the control's centre, one frame each) and checks that the control took it.
#include <string>

#include "app/Runner.h"
#include "engine/core/World.h"
#include "engine/platform/Input.h"
#include "engine/render/RenderComponents.h"
#include "engine/scene/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "game/screens/UIMgr.h"

namespace Varnok {

namespace {

using Result = std::optional<Runner::CommandError>;

Result Fail(const std::string& line) { return Runner::CommandError{2, line}; }

Result Open(Runner& r, const ScriptLine& l) {
  if (l.rest.empty() || l.rest.find_first_of(" \t/") != std::string::npos)
    return Fail("open needs one screen name");
  if (!UIMgr::Instance().Open(l.rest)) return Fail("open " + l.rest + ": no template for that screen");
  return std::nullopt;
}

Result Tap(Runner& r, const ScriptLine& l) {
  const std::string& target = l.rest;
  size_t slash = target.find('/');
  std::string screen = target.substr(0, slash);
  std::string path = slash == std::string::npos ? "" : target.substr(slash + 1);
  if (screen.empty() || target.find_first_of(" \t") != std::string::npos)
    return Fail("tap needs SCREEN/CHILD/PATH");
  auto& ui = UIMgr::Instance();
  // The topmost open screen of that name, else an overlay of the engine's own (the ad service's
  // privacy dialog) shown at the scene's top level.
  eng::Node* root = nullptr;
  for (auto& e : ui.OpenScreens())
    if (e.name == screen) root = e.node;
  for (size_t i = 0; !root && i < r.world().rootCount(); ++i)
    if (eng::Node* n = r.world().GetRoot(i); n->name() == screen && n->activeSelf() && n->GetComponent<eng::Canvas>())
      root = n;
  if (!root) return Fail("tap " + target + ": the screen " + screen + " is not open");
  eng::Node* control = path.empty() ? root : root->Find(path);
  if (!control) return Fail("tap " + target + ": the screen has no " + path);
  if (!control->activeInHierarchy()) return Fail("tap " + target + ": the control is hidden");
  if (auto* sel = control->GetComponent<eng::Selectable>(); sel && !sel->IsInteractable())
    return Fail("tap " + target + ": the control is not interactable");
  if (!eng::EventSystem::GetEventHandler<eng::IPointerClickHandler>(control))
    return Fail("tap " + target + ": nothing there takes a tap");
  auto* rt = control->GetComponent<eng::RectTransform>();
  if (!rt || !rt->rootCanvas()) return Fail("tap " + target + ": the control has no place on a canvas");

  eng::World& w = r.world();
  eng::Vec2 at = rt->ScreenCenter();
  auto& events = eng::EventSystem::Of(w);
  // The press goes where a finger's would: to the topmost graphic there. Refuse before touching
  // anything when that is not this control.
  eng::Node* hit = events.Raycast(w, at);
  eng::Node* taker = eng::EventSystem::GetEventHandler<eng::IPointerDownHandler>(hit);
  if (!taker) taker = eng::EventSystem::GetEventHandler<eng::IPointerClickHandler>(hit);
  bool mine = taker && (taker == control || control->IsChildOf(taker) || taker->IsChildOf(control));
  if (!mine)
    return Fail("tap " + target + ": the control is covered by " + (hit ? hit->PathFrom(nullptr) : std::string("nothing")));
  w.input().SetTouches({eng::Touch{0, at, {}, eng::TouchPhase::Began}});
  r.RunFrames(1);
  w.input().SetTouches({eng::Touch{0, at, {}, eng::TouchPhase::Ended}});
  r.RunFrames(1);
  w.input().ClearTouches();
  return std::nullopt;
}

}  // namespace

void AddScreenCommands(Runner& r) {
  r.AddCommand("open", Open);
  r.AddCommand("tap", Tap);
}

}  // namespace Varnok
