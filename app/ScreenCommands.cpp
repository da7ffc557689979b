// Script commands for screens: `open NAME` opens a screen with no parameters, `tap
// SCREEN/CHILD/PATH` taps a control of an open screen the way a finger would (a press and a
// release at the control's centre, one frame each) and checks that the control took it;
// `select SCREEN/PATH INDEX` opens a dropdown with a tap and taps its option INDEX; `type TEXT`
// types into the focused text input and `key escape|enter|backspace` presses a key, each for
// one frame. `pick-flag N` scrolls the country dialog's grid to flag N and taps it.
#include <algorithm>
#include <string>

#include "app/Runner.h"
#include "engine/ads/AdService.h"
#include "engine/assets/AssetCatalogue.h"
#include "engine/core/World.h"
#include "engine/platform/Input.h"
#include "engine/render/RenderComponents.h"
#include "engine/scene/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/InputField.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "game/core/Consts.h"
#include "game/core/UIMgr.h"
#include "game/screens/CountryFlags.h"
#include "game/screens/ModifyCountryUI.h"

namespace Varnok {

namespace {

using Result = std::optional<Runner::CommandError>;

Result Fail(const std::string& line) { return Runner::CommandError{kExitBadInput, line}; }

Result Open(Runner& r, const ScriptLine& l) {
  if (l.rest.empty() || l.rest.find_first_of(" \t/") != std::string::npos)
    return Fail("open needs one screen name");
  // Asked first, so that a screen the game does not have costs the script one line, not the
  // loader's and the screen manager's as well.
  eng::World& w = r.world();
  if (!w.catalogue().Has(eng::AssetKind::Template, l.rest) && !w.resources().HasTemplate("UI/" + l.rest))
    return Fail("open " + l.rest + ": no template for that screen");
  if (!UIMgr::Instance().Open(l.rest)) return Fail("open " + l.rest + ": no template for that screen");
  return std::nullopt;
}

// The control at SCREEN/CHILD/PATH of an open screen, or the reason there is none.
eng::Node* FindControl(Runner& r, const std::string& command, const std::string& target, std::string& why) {
  size_t slash = target.find('/');
  std::string screen = target.substr(0, slash);
  std::string path = slash == std::string::npos ? "" : target.substr(slash + 1);
  if (screen.empty() || target.find_first_of(" \t") != std::string::npos) {
    why = command + " needs SCREEN/CHILD/PATH";
    return nullptr;
  }
  // The topmost open screen of that name, else an overlay of the engine's own (the ad service's
  // privacy dialog) shown at the scene's top level.
  eng::Node* root = nullptr;
  for (auto& e : UIMgr::Instance().OpenScreens())
    if (e.name == screen) root = e.node;
  for (size_t i = 0; !root && i < r.world().rootCount(); ++i)
    if (eng::Node* n = r.world().GetRoot(i); n->name() == screen && n->activeSelf() && n->GetComponent<eng::Canvas>())
      root = n;
  if (!root) {
    why = command + " " + target + ": the screen " + screen + " is not open";
    return nullptr;
  }
  eng::Node* control = path.empty() ? root : root->Find(path);
  if (!control) why = command + " " + target + ": the screen has no " + path;
  return control;
}

}  // namespace

std::string AdCovering(eng::World& world) {
  switch (eng::AdService::Of(world).showing()) {
    case eng::AdService::Showing::interstitial: return "the interstitial";
    case eng::AdService::Showing::rewarded: return "the rewarded video";
    case eng::AdService::Showing::nothing: break;
  }
  return "";
}

namespace {

// Taps `control` where a finger would, after checking that the tap would reach it.
Result TapControl(Runner& r, eng::Node* control, const std::string& what) {
  if (std::string ad = AdCovering(r.world()); !ad.empty()) return Fail(what + ": the control is covered by " + ad);
  if (!control->activeInHierarchy()) return Fail(what + ": the control is hidden");
  if (auto* sel = control->GetComponent<eng::Selectable>(); sel && !sel->IsInteractable())
    return Fail(what + ": the control is not interactable");
  // A button takes the click; a touch panel (a list entry) takes the press and the release.
  if (!eng::EventSystem::GetEventHandler<eng::IPointerClickHandler>(control) &&
      !eng::EventSystem::GetEventHandler<eng::IPointerUpHandler>(control))
    return Fail(what + ": nothing there takes a tap");
  auto* rt = control->GetComponent<eng::RectTransform>();
  if (!rt || !rt->rootCanvas()) return Fail(what + ": the control has no place on a canvas");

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
    return Fail(what + ": the control is covered by " + (hit ? hit->PathFrom(nullptr) : std::string("nothing")));
  w.input().SetTouches({eng::Touch{0, at, {}, eng::TouchPhase::Began}});
  r.RunFrames(1);
  w.input().SetTouches({eng::Touch{0, at, {}, eng::TouchPhase::Ended}});
  r.RunFrames(1);
  w.input().ClearTouches();
  return std::nullopt;
}

Result Tap(Runner& r, const ScriptLine& l) {
  std::string why;
  eng::Node* control = FindControl(r, "tap", l.rest, why);
  if (!control) return Fail(why);
  return TapControl(r, control, "tap " + l.rest);
}

Result Select(Runner& r, const ScriptLine& l) {
  size_t sp = l.rest.find_last_of(" \t");
  std::string target = l.rest.substr(0, sp), indexText = l.rest.substr(sp + 1);
  std::string why;
  eng::Node* control = FindControl(r, "select", target, why);
  if (!control) return Fail(why);
  std::string what = "select " + target;
  auto* dropdown = control->GetComponent<eng::Dropdown>();
  if (!dropdown) return Fail(what + ": the control is not a dropdown");
  int index = std::stoi(indexText);
  if (index < 0 || index >= static_cast<int>(dropdown->options().size()))
    return Fail(what + ": no option " + indexText + " (it has " + std::to_string(dropdown->options().size()) + ")");
  if (!dropdown->expanded())
    if (auto failed = TapControl(r, control, what)) return failed;
  if (!dropdown->expanded()) return Fail(what + ": the list did not open");
  dropdown->ScrollIntoView(index);  // a long list scrolls, as a finger would scroll it first
  return TapControl(r, dropdown->Item(index), what + " option " + indexText);
}

Result Type(Runner& r, const ScriptLine& l) {
  eng::World& w = r.world();
  if (!eng::InputField::Focused(w)) return Fail("type: no text input has the focus (tap one first)");
  w.input().SetTypedText(l.rest);
  r.RunFrames(1);
  w.input().ClearKeys();
  return std::nullopt;
}

Result Key(Runner& r, const ScriptLine& l) {
  eng::World& w = r.world();
  if (l.rest == "escape") {
    w.input().SetKeysDown({"Escape"});
    w.input().SetBackKeyDown(true);
  } else {
    w.input().SetKeysDown({l.rest == "enter" ? "Return" : "Backspace"});
  }
  r.RunFrames(1);
  w.input().ClearKeys();
  return std::nullopt;
}

// Brings flag N's row of the country grid into view (the grid's scroll position set at once),
// then taps the flag like `tap`.
Result PickFlag(Runner& r, const ScriptLine& l) {
  const std::string what = "pick-flag " + l.rest;
  auto* dialog = UIMgr::Instance().GetUI<ModifyCountryUI>(EnumsUI::ModifyCountryUI);
  if (!dialog || !dialog->content) return Fail(what + ": the country dialog is not open");
  const int n = std::stoi(l.rest);
  eng::Node* entry = dialog->content->Find(CountryFlags::SpriteName(n));
  eng::Node* image = entry ? entry->Find("image") : nullptr;
  if (!image) return Fail(what + ": the dialog has no such flag");
  eng::Node* view = dialog->content->parent() ? dialog->content->parent()->parent() : nullptr;
  if (auto* scroll = view ? view->GetComponent<eng::ScrollRect>() : nullptr) {
    const int rows = (CountryFlags::kCount + ModifyCountryUI::kColumns - 1) / ModifyCountryUI::kColumns;
    const float row = static_cast<float>((n - 1) / ModifyCountryUI::kColumns);
    scroll->StopMovement();
    scroll->SetNormalizedPosition({0, 1 - std::clamp(row / static_cast<float>(rows - 1), 0.0f, 1.0f)});
    r.RunFrames(1);
  }
  return TapControl(r, image, what);
}

}  // namespace

void AddScreenCommands(Runner& r) {
  r.AddCommand("pick-flag", PickFlag, [](const ScriptLine& l) -> std::string {
    const std::string& n = l.rest;
    if (n.empty() || n.size() > 3 || n.find_first_not_of("0123456789") != std::string::npos ||
        std::stoi(n) < 1 || std::stoi(n) > CountryFlags::kCount)
      return "pick-flag needs a flag number from 1 to " + std::to_string(CountryFlags::kCount);
    return "";
  });
  r.AddCommand("open", Open);
  r.AddCommand("tap", Tap);
  r.AddCommand("select", Select, [](const ScriptLine& l) -> std::string {
    size_t sp = l.rest.find_last_of(" \t");
    if (sp == std::string::npos) return "select needs SCREEN/PATH INDEX";
    std::string n = l.rest.substr(sp + 1);
    if (n.empty() || n.size() > 6 || n.find_first_not_of("0123456789") != std::string::npos)
      return "select needs an option number, not \"" + n + "\"";
    return "";
  });
  r.AddCommand("type", Type, [](const ScriptLine& l) -> std::string { return l.rest.empty() ? "type needs the text" : ""; });
  r.AddCommand("key", Key, [](const ScriptLine& l) -> std::string {
    return l.rest == "escape" || l.rest == "enter" || l.rest == "backspace" ? "" : "key needs escape, enter or backspace";
  });
}

}  // namespace Varnok
