// The outfit shop's unlock rules as plain data. An item carries an unlock kind and an amount
// (free, videos to watch, a gold price, a level to reach, login days, fragments held); these
// functions decide what the wear button of a locked item shows and what pressing it does, given
// the player's values read when the button was refreshed. The shop (DressMain) applies the
// results to its controls, the preference store and the database; nothing here touches either.
//
// Unlock state lives in the preference store under "dressState" + slot + id (1 once unlocked)
// and "vedioState" + slot + id (videos watched), slot being the shop tab's member name. Skins are
// keyed by slot and id only, so skin N unlocks for all three characters at once.
#pragma once
#include <optional>
#include <string>

#include "engine/math/Math.h"
#include "game/core/Consts.h"

namespace Varnok {

std::string DressStateKey(EnumDressPart slot, int id);
std::string VedioStateKey(EnumDressPart slot, int id);

// The values a locked item's condition is compared with.
struct UnlockValues {
  int gold = 0;
  int level = 0;
  int loginDays = 0;
  int fragments = 0;
  int videosWatched = 0;  // for this item
};

// What the wear button shows.
struct WearBtnLook {
  std::string sprite;          // the button's picture
  bool descShown = true;       // the description line
  std::string desc;
  std::string text;            // the main text
  eng::Vec2 textPos{0, 170};   // the main text's anchored position
  std::string priceIcon;       // empty: hidden
  bool videoIcon = false;
};

// The button of an item that may be worn: "dil_zbanls", no description, no text.
WearBtnLook WearLook();
// The button of a locked item of kind `kind` (Vedio, Gold, Level, Login or Fragment); nullopt
// for any other kind.
std::optional<WearBtnLook> LockedLook(EnumUnlockType kind, int cost, const UnlockValues& v);

// What pressing a locked item's button does. Vedio presses ask for a rewarded video (see
// AfterVideo for its reward); the others unlock or name the notice that refuses.
struct UnlockPress {
  bool askVideo = false;
  bool unlock = false;
  std::optional<int> goldAfter;  // the gold to store (Gold kind, paid)
  std::string notice;            // empty unless refused
};
UnlockPress PressLocked(EnumUnlockType kind, int cost, const UnlockValues& v);

// The tag on a locked item's card in the shop's list, so that the price or condition shows
// before the card is tapped: a small picture (empty: none) and a short text. Nothing for an item
// that is unlocked or free.
struct CardTag {
  std::string icon;
  std::string text;
  bool operator==(const CardTag&) const = default;
};
std::optional<CardTag> CardTagFor(EnumUnlockType kind, int cost, const UnlockValues& v, bool unlocked);

// A rewarded video finished for an item that had `watched` videos: the new count and whether
// the item unlocks now.
struct VideoCount {
  int watched = 0;
  bool unlock = false;
};
VideoCount AfterVideo(int watched, int cost);

// The unlock kind and cost of item `id` of a shop slot: skins from the character's own list
// (`characterName` in lower case), other slots from the skin catalogue's list of the slot's
// name or else the accessory catalogue (weaponR reads "weapon"). Nothing when the list is
// missing or has no such item.
struct ItemUnlock {
  EnumUnlockType type = EnumUnlockType::Default;
  int cost = 0;
};
std::optional<ItemUnlock> FindItemUnlock(EnumDressPart slot, int id, const std::string& characterName);

}  // namespace Varnok
