/*
 * Fills two small pop-ups from loosely typed parameters, which ToText turns into strings whatever
 * type the caller passed. Notify shows its text and schedules its own closing, while Rewards stays
 * until one of its two buttons is tapped.
 */
#include "game/screens/Notices.h"

#include <string>
#include <variant>

#include "engine/render/RenderComponents.h"
#include "engine/scene/Fields.h"
#include "engine/scene/Node.h"
#include "engine/ui/Canvas.h"
#include "game/core/AudioMgr.h"
#include "game/core/ResMgr.h"
#include "game/core/Scheduler.h"

namespace Varnok {

namespace {
// A loose parameter as the player reads it.
std::string ToText(const eng::Value& v) {
  // One overload for each type the value can hold; an empty value and an object pointer both give
  // an empty string.
  struct Visit {
    std::string operator()(std::monostate) const { return ""; }
    std::string operator()(bool b) const { return b ? "true" : "false"; }
    std::string operator()(int i) const { return std::to_string(i); }
    // to_string writes six decimals, so trailing zeros go first and then a bare point: 1.5 goes
    // from "1.500000" to "1.5", and 2 from "2.000000" through "2." to "2".
    std::string operator()(float f) const {
      std::string s = std::to_string(f);
      s.erase(s.find_last_not_of('0') + 1);
      if (!s.empty() && s.back() == '.') s.pop_back();
      return s;
    }
    std::string operator()(const std::string& s) const { return s; }
    std::string operator()(eng::Object*) const { return ""; }
  };
  return std::visit(Visit{}, v.storage());
}
}  // namespace

void Notify::Fields(eng::FieldVisitor& v) { v.Ref("desc", desc); }

void Notify::OnInit() {
  if (_canvas) _canvas->renderMode = eng::CanvasRenderMode::ScreenSpaceOverlay;
}

void Notify::OnOpen(const eng::Params& param) {
  if (desc) desc->SetText(param.empty() ? "" : ToText(param[0]));
  AudioMgr::Feedback("notice");
  // A notice never outlives its second: a sweep of the scheduler (going home) closes it too.
  Scheduler::Instance()->ScheduleOnce([this] { CloseSelf(); }, 1.0f, [this] { CloseSelf(); });
}

void Rewards::Fields(eng::FieldVisitor& v) {
  v.Ref("title", title);
  v.Ref("bg", bg);
  v.Ref("btnClose", btnClose);
  v.Ref("img", img);
  v.Ref("num", num);
  v.Ref("desc", desc);
}

void Rewards::InitEvent() {
  BindClose(bg, "bg");
  BindClose(btnClose, "btnClose");
}

// Parameters count by position, so a caller that wants a description must also pass sprite, count
// and title. A count of 3 shows as "x3".
void Rewards::OnOpen(const eng::Params& param) {
  if (param.size() >= 1 && img) img->SetSprite(ResMgr::Instance().GetImgLoadRes(ToText(param[0])));
  if (param.size() >= 2 && num) num->SetText("x" + ToText(param[1]));
  if (param.size() >= 3 && title) title->SetText(ToText(param[2]));
  if (desc) desc->SetText(param.size() >= 4 ? ToText(param[3]) : "");
}

}  // namespace Varnok
