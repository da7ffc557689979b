#include "game/controls/Utils.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "engine/anim/Tween.h"
#include "engine/core/World.h"
#include "engine/platform/Input.h"
#include "engine/scene/Node.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/RectTransform.h"
#include "game/core/AudioMgr.h"
#include "game/core/Consts.h"
#include "game/core/Scheduler.h"
#include "game/core/UIMgr.h"
#include "game/persistence/DbMgr.h"

namespace Varnok {

void Utils::ScrollNum(eng::Text* text, int startValue) {
  if (!text) return;
  const int64_t start = startValue;
  const int64_t end = DbMgr::Instance().ReadMyRoleData(EnumRoleData::GOLD);
  auto& tweens = eng::TweenMgr::Of(eng::World::Current());
  tweens.Kill(text);
  // Whole numbers all the way: a float holds gold exactly only up to 2^24, and turning a float
  // near 2^31 back into an int is undefined. The tween gives the progress; the count is worked
  // out in 64 bits from it and lands exactly on the stored gold.
  tweens.Custom(text, Consts::GoldIncreTime, [text, start, end](float t) {
    int64_t shown = t >= 1.0f ? end : start + std::llround(static_cast<double>(end - start) * static_cast<double>(t));
    text->SetText(std::to_string(shown));
  });
}

void Utils::PlayCollectEff(eng::Vec3 startPos, eng::Vec3 endPos, const char* ui) {
  std::string pool = ui ? ui : EnumsUIAnim::GoldCollect;
  constexpr int kCoins = 7;
  float interval = Consts::GoldIncreTime / kCoins;
  Scheduler::Instance()->Schedule(
      [pool, startPos, endPos] {
        eng::Node* coin = UIMgr::Instance().PopUIObj(pool);
        // Screens wider than 9:16 give a rate of 0; the coins keep their plain size there
        // instead of vanishing.
        float rate = GetScreenRate();
        float scale = 0.5f * (rate > 0 ? rate : 1.0f);
        coin->SetLocalScale({scale, scale, scale});
        eng::Node* panel = coin->parent();
        // Over every screen: under the top layer's "Canvas" (the TopUI screen, reached by name).
        if (BaseUI* top = UIMgr::Instance().GetUI<BaseUI>(EnumsUI::TopUI))
          if (eng::Node* layer = top->node()->Find("Canvas"); layer && layer->GetComponent<eng::RectTransform>())
            panel->SetParent(layer, false);
        if (auto* rt = panel->GetComponent<eng::RectTransform>()) rt->SetAnchoredPosition({startPos.x, startPos.y});
        eng::TweenMgr::Of(eng::World::Current())
            .Move(panel, endPos, static_cast<float>(Consts::GoldCollectTime))
            .OnComplete([pool, coin] {
              UIMgr::Instance().PushUIObj(pool, coin);
              AudioMgr::Feedback("coin");  // each coin tings as it reaches the counter
            });
      },
      interval, kCoins);
}

float Utils::GetScreenRate() {
  eng::Vec2 screen = eng::World::Current().input().screenSize();
  long long h = static_cast<long long>(screen.y), w = static_cast<long long>(screen.x);
  if (w <= 0) return 0;
  // The division drops the fraction, so the rate is a whole number: against 9:16, a 1080 by 2400
  // screen gives 1.25 and so 1, and a 1200 by 1920 screen gives 0.9 and so 0.
  return static_cast<float>((h * Consts::ScreenWidth) / (w * Consts::ScreenHeight));
}

}  // namespace Varnok
