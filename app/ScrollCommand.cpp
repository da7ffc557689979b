// The script command `scroll SCREEN/PATH DY`: a finger presses the middle of a scroll view, moves
// DY reference pixels up the screen (negative: down), or to the right (negative: left) for a view
// that scrolls only sideways, in five frames and lifts without pausing,
// so the view glides on as after a quick fling. The drag goes through the real touch path;
// scripts `wait` for the glide to end.
#include <cmath>
#include <string>

#include "app/Runner.h"
#include "engine/core/World.h"
#include "engine/platform/Input.h"
#include "engine/render/RenderComponents.h"
#include "engine/scene/Node.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "game/core/UIMgr.h"

namespace Varnok {

namespace {

using Result = std::optional<Runner::CommandError>;

constexpr int kSteps = 5;

Result Fail(const std::string& line) { return Runner::CommandError{kExitBadInput, line}; }

bool ParseArgs(const std::string& rest, std::string& target, float& dy) {
  size_t sp = rest.find_first_of(" \t");
  if (sp == std::string::npos) return false;
  target = rest.substr(0, sp);
  std::string num = rest.substr(rest.find_first_not_of(" \t", sp));
  try {
    size_t used = 0;
    dy = std::stof(num, &used);
    // A distance that is no number (nan, inf) would leave the list at no place at all.
    return used == num.size() && std::isfinite(dy) && target.find('/') != std::string::npos;
  } catch (const std::exception&) {
    return false;
  }
}

Result Scroll(Runner& r, const ScriptLine& l) {
  std::string target;
  float dy = 0;
  ParseArgs(l.rest, target, dy);
  size_t slash = target.find('/');
  std::string screen = target.substr(0, slash), path = target.substr(slash + 1);
  eng::Node* root = nullptr;
  for (auto& e : UIMgr::Instance().OpenScreens())
    if (e.name == screen) root = e.node;
  if (!root) return Fail("scroll " + target + ": the screen " + screen + " is not open");
  eng::Node* view = root->Find(path);
  if (!view) return Fail("scroll " + target + ": the screen has no " + path);
  if (!view->activeInHierarchy()) return Fail("scroll " + target + ": the scroll view is hidden");
  auto* scroll = view->GetComponent<eng::ScrollRect>();
  if (!scroll || !scroll->enabled()) return Fail("scroll " + target + ": that is not a scroll view");
  auto* rt = view->GetComponent<eng::RectTransform>();
  eng::Canvas* canvas = rt ? rt->rootCanvas() : nullptr;
  if (!canvas) return Fail("scroll " + target + ": the scroll view has no place on a canvas");

  eng::World& w = r.world();
  if (std::string ad = AdCovering(w); !ad.empty()) return Fail("scroll " + target + ": the view is covered by " + ad);
  eng::Vec2 at = rt->ScreenCenter();
  // The press goes where a finger's would; its drags must reach this scroll view.
  eng::Node* hit = eng::EventSystem::Of(w).Raycast(w, at);
  if (eng::EventSystem::GetEventHandler<eng::IDragHandler>(hit) != view)
    return Fail("scroll " + target + ": the view is covered by " + (hit ? hit->PathFrom(nullptr) : std::string("nothing")));
  const float pixels = dy * canvas->scaleFactor();
  const eng::Vec2 move = scroll->horizontal && !scroll->vertical ? eng::Vec2{pixels, 0} : eng::Vec2{0, pixels};
  r.Touch(eng::TouchPhase::Began, at);
  for (int i = 1; i <= kSteps; ++i) r.Touch(eng::TouchPhase::Moved, at + move * (static_cast<float>(i) / kSteps));
  r.Touch(eng::TouchPhase::Ended, at + move);
  w.input().ClearTouches();
  return std::nullopt;
}

}  // namespace

void AddScrollCommand(Runner& r) {
  r.AddCommand("scroll", Scroll, [](const ScriptLine& l) -> std::string {
    std::string target;
    float dy;
    return ParseArgs(l.rest, target, dy) ? "" : "scroll needs SCREEN/PATH and a distance in pixels";
  });
}

}  // namespace Varnok
