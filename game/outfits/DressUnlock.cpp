/*
 * Turns an unlock kind, a cost and the player's values into looks, tags and press results, each
 * returned as a new value with nothing kept between calls. FindItemUnlock supplies the kind and
 * cost that the others take. LockedLook, CardTagFor and PressLocked switch over the same five
 * kinds, so a new kind needs a case in all three; without one it gets no look, no tag and a press
 * that does nothing.
 */
#include "game/outfits/DressUnlock.h"
#include "game/characters/SkinConfig.h"


namespace Varnok {

// The key has to come out the same on every run, since state stored under an old spelling would no
// longer be found.
std::string DressStateKey(EnumDressPart slot, int id) {
  return std::string(Consts::dressState) + std::string(ToString(slot)) + std::to_string(id);
}

std::string VedioStateKey(EnumDressPart slot, int id) {
  return std::string(Consts::vedioState) + std::string(ToString(slot)) + std::to_string(id);
}

WearBtnLook WearLook() {
  WearBtnLook l;
  l.sprite = "dil_zbanls";
  l.descShown = false;
  return l;
}

std::optional<WearBtnLook> LockedLook(EnumUnlockType kind, int cost, const UnlockValues& v) {
  WearBtnLook l;
  l.sprite = "dil_kspdann";
  auto n = [](int x) { return std::to_string(x); };
  switch (kind) {
    case EnumUnlockType::Vedio:
      // Counts down what is left: cost 3 with 1 video watched shows 2 here, while the card's tag
      // shows 1/3.
      l.desc = "观看视频" + n(cost - v.videosWatched) + "次后解锁皮肤";
      l.text = "观看视频";
      l.videoIcon = true;
      return l;
    case EnumUnlockType::Gold:
      l.descShown = false;
      l.text = n(cost);
      l.priceIcon = "dil_jb 1";
      l.textPos = {50, 170};
      return l;
    case EnumUnlockType::Level:
      l.desc = "通过关卡" + n(cost) + "后解锁";
      l.text = n(v.level) + "/" + n(cost);
      return l;
    case EnumUnlockType::Login:
      l.desc = "累计登录" + n(cost) + "天后解锁";
      l.text = n(v.loginDays) + "/" + n(cost);
      return l;
    case EnumUnlockType::Fragment:
      l.descShown = false;
      l.text = n(v.fragments) + "/" + n(cost);
      l.priceIcon = "dl_sp";
      l.textPos = {50, 170};
      return l;
    default:
      return std::nullopt;
  }
}

std::optional<CardTag> CardTagFor(EnumUnlockType kind, int cost, const UnlockValues& v, bool unlocked) {
  if (unlocked) return std::nullopt;
  auto n = [](int x) { return std::to_string(x); };
  switch (kind) {
    case EnumUnlockType::Gold: return CardTag{"dil_jb 1", n(cost)};
    case EnumUnlockType::Vedio: return CardTag{"dil_vedio", n(v.videosWatched) + "/" + n(cost)};
    case EnumUnlockType::Level: return CardTag{"", "第" + n(cost) + "关"};
    case EnumUnlockType::Login: return CardTag{"", "登录" + n(cost) + "天"};
    case EnumUnlockType::Fragment: return CardTag{"dl_sp", n(cost)};
    default: return std::nullopt;
  }
}

UnlockPress PressLocked(EnumUnlockType kind, int cost, const UnlockValues& v) {
  UnlockPress p;
  // Sets either the unlock or the notice, so a refusal never comes with an unlock.
  auto gate = [&](bool met, const char* notice) {
    if (met)
      p.unlock = true;
    else
      p.notice = notice;
  };
  switch (kind) {
    case EnumUnlockType::Vedio: p.askVideo = true; break;
    case EnumUnlockType::Gold:
      gate(v.gold >= cost, "金币不足");
      // Filled only once the gate has passed, so a price never takes the balance below zero: 500
      // gold at cost 300 leaves 200.
      if (p.unlock) p.goldAfter = v.gold - cost;
      break;
    case EnumUnlockType::Level: gate(v.level >= cost, "未通过关卡"); break;
    case EnumUnlockType::Login: gate(v.loginDays >= cost, "登录天数不足"); break;
    // Fragments are a threshold, not a price: they are not spent.
    case EnumUnlockType::Fragment: gate(v.fragments >= cost, "碎片不足"); break;
    default: break;
  }
  return p;
}

VideoCount AfterVideo(int watched, int cost) {
  VideoCount c;
  // The video just finished counts before the comparison: at cost 3, watched 2 becomes 3 and
  // unlocks.
  c.watched = watched + 1;
  c.unlock = c.watched >= cost;
  return c;
}

std::optional<ItemUnlock> FindItemUnlock(EnumDressPart slot, int id, const std::string& characterName) {
  if (id < 0) return std::nullopt;
  auto found = [id](const auto* list) -> std::optional<ItemUnlock> {
    if (!list || static_cast<size_t>(id) >= list->size()) return std::nullopt;
    const auto& item = (*list)[static_cast<size_t>(id)];
    return ItemUnlock{static_cast<EnumUnlockType>(item.type), item.cost};
  };
  const auto* skins =
      slot == EnumDressPart::skin ? SkinConfig::GetItems(characterName) : SkinConfig::GetItems(slot);
  // A skin list that exists settles the answer: an id past its end gives nothing and does not fall
  // through to the accessories.
  if (skins) return found(skins);
  return found(AccessoryConfig::GetItems(slot == EnumDressPart::weaponR ? EnumDressPart::weapon : slot));
}

}  // namespace Varnok
