/*
 * Builds the share text and offers it through the device, with one offer open at a time. Share
 * raises the pending flag and OnShared lowers it, so a further tap does nothing until the device
 * has answered. The address setting is cached after its first read, while the fallback address is
 * looked up on each call that needs it.
 */
#include "game/progression/ShareMgr.h"

#include <nlohmann/json.hpp>

#include "engine/assets/AssetCatalogue.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/ads/SdkMgr.h"
#include "game/core/UIMgr.h"
#include "game/persistence/DbMgr.h"
#include "game/progression/MissionMgr.h"

namespace Varnok {

ShareMgr& ShareMgr::Instance() { return eng::World::Current().Single<ShareMgr>(); }

std::string ShareMgr::Address() {
  if (!_loaded) {
    // Raised before the read, so a missing or malformed file is logged once and not tried again.
    _loaded = true;
    auto text = eng::World::Current().resources().LoadText("Json/Share");
    if (!text) eng::Log("no share settings at Json/Share: the default address is shared");
    try {
      // A missing "address" key gives an empty string; one that is not a string throws and ends in
      // the catch below.
      if (text) _address = nlohmann::json::parse(*text).value("address", "");
    } catch (const nlohmann::json::exception& e) {
      eng::Log("Json/Share is not readable (", e.what(), "): the default address is shared");
    }
  }
  if (!_address.empty()) return _address;
  std::string page = eng::World::Current().device().PageAddress();
  return page.empty() ? std::string(SdkMgr::siteUrl) : page;
}

std::string ShareMgr::ShareText() {
  return "我在 Fernlock 闯到了第 " + std::to_string(DbMgr::Instance().CurLevel()) + " 关！ " + Address();
}

void ShareMgr::Share() {
  if (_pending) return;
  // Raised before the device is called: an answer given at once, inside the call, would otherwise
  // be overwritten and block later shares.
  _pending = true;
  // The answer may come in a later frame (a browser's share sheet): reach the world's ShareMgr
  // then, not this reference.
  eng::World::Current().device().Share(ShareText(), [](eng::ShareOutcome o) { ShareMgr::Instance().OnShared(o); });
}

void ShareMgr::OnShared(eng::ShareOutcome outcome) {
  _pending = false;
  using eng::ShareOutcome;
  if (outcome == ShareOutcome::shared || outcome == ShareOutcome::copied)
    MissionMgr::Instance().PushMissionProgress(missionIndex::mission2, 1);
  if (outcome == ShareOutcome::copied)
    UIMgr::Instance().Open<BaseUI>(EnumsUI::Notify, {eng::Value(std::string(kCopied))});
  else if (outcome == ShareOutcome::failed)
    UIMgr::Instance().Open<BaseUI>(EnumsUI::Notify, {eng::Value(std::string(kFailed))});
}

}  // namespace Varnok
