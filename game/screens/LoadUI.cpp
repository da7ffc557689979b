#include "game/screens/LoadUI.h"

#include "engine/anim/Tween.h"
#include "engine/core/World.h"
#include "engine/scene/Fields.h"
#include "engine/scene/Node.h"
#include "game/ads/SdkMgr.h"
#include "game/core/UIMgr.h"
#include "game/persistence/SimpleStorage.h"
#include "game/screens/TopUI.h"
#include "game/verification/IDMgr.h"

namespace Varnok {

void LoadUI::Fields(eng::FieldVisitor& v) {
  v.Ref("_progress", _progress);
  v.Ref("_nodeEff", _nodeEff);
}

void LoadUI::OnOpen(const eng::Params&) {
  if (_nodeEff) _nodeEff->node()->SetActive(false);
  auto& prefs = SimpleStorage::Instance();
  int verified = prefs.GetInt(prefName::verifyID);
  if (verified == 0) _helpNotify = true;  // the first start
  // With the verification setting on, a player not yet verified fills in the form and a minor
  // meets the play-time check; the screen resumes this one when it is done.
  if (IDMgr::settings().showAtStart && (verified == 0 || verified == 2)) {
    if (auto* verify = UIMgr::Instance().Open(EnumsUI::VerifyUI, {eng::Value(static_cast<eng::Object*>(this))})) {
      verify->SetSortingOrder(Consts::VerifyOrder);
      return;
    }
  }
  if (verified == 0) prefs.SetInt(prefName::verifyID, 1);
  AfterVerify();
}

void LoadUI::AfterVerify() {
  if (_nodeEff) {
    _nodeEff->node()->SetActive(true);
    pos = {_nodeEff->anchoredPosition().x, 0};
  }
  if (auto* top = UIMgr::Instance().Open(EnumsUI::TopUI)) top->SetSortingOrder(Consts::TopUIOrder);
  UIMgr::Instance().Open(EnumsUI::PreviewUI, {eng::Value(_helpNotify)});
  // Each stop lies between the one before and the next lower quarter mark, so the bar only falls.
  auto& rnd = world().random();
  float prev = 1.0f;
  for (int i = 0; i < 4; ++i) {
    float mark = 0.75f - 0.25f * static_cast<float>(i);
    loadSections[static_cast<size_t>(i)] = prev = rnd.Range(mark, prev);
  }
  Step(0);
}

void LoadUI::Step(int k) {
  float from = _progress ? _progress->fillAmount() : 1.0f;
  float to = k < 4 ? loadSections[static_cast<size_t>(k)] : 0.0f;
  eng::TweenMgr::Of(world())
      .Float(this, from, to, 1.0f,
             [this](float v) {
               if (_progress) _progress->SetFillAmount(v);
               if (_nodeEff) _nodeEff->SetAnchoredPosition({pos.x + (1 - v) * kMarkerTravel, pos.y});
             })
      .SetEase(eng::Ease::Linear)
      .OnComplete([this, k] {
        if (k < 4)
          Step(k + 1);
        else
          CloseSelf();
      });
}

void LoadUI::OnClose() {
  BaseUI::OnClose();
  AdBanner::RequestBanner();
}

}  // namespace Varnok
