// The outfit tables the characters wear: skins and faces ("Skin", materials) and accessories
// ("Accessories", attached models: hand items, neck and head pieces). An item's id is its
// position in its list. The shop (outfits/) sells from them; a character dresses from them.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "game/core/Consts.h"

namespace Varnok {

struct SkinSub {
  int cost = 0;
  int type = 0;      // EnumUnlockType
  std::string name;  // material address
};

struct SkinMain {
  std::map<std::string, std::vector<SkinSub>> dic;
};

struct AccessorySub {
  std::string name;    // template address; for hand items also the flag model
  int cost = 0;
  int type = 0;        // EnumUnlockType
  std::string toolBg;  // HUD flag-slot sprite (hand items)
};

struct AccessoryMain {
  std::map<std::string, std::vector<AccessorySub>> dic;
};

class SkinConfig {
 public:
  static void updateConfig(const std::string& jsonPath);
  static SkinMain& _skinConfig();
  // The list under the slot's member name / under `key`; nullptr when absent.
  static const std::vector<SkinSub>* GetItems(EnumDressPart key);
  static const std::vector<SkinSub>* GetItems(const std::string& key);
  // Item `id` of the list under `key`; nullptr when the list is absent.
  static const SkinSub* GetItem(const std::string& key, int id);
};

// The outfit read from the database, made wearable: a character id other than 0, 1 or 2 reads
// as 0 (the dog), and an item id beyond its catalogue list (or below -1) as item 0; each such
// slot writes one log line. -1 (nothing worn) stays. The stored row is not touched: it changes
// when the player next wears something.
std::map<EnumDressPart, int> WearableDressIds(std::map<EnumDressPart, int> ids);

class AccessoryConfig {
 public:
  static void updateConfig(const std::string& jsonPath);
  static AccessoryMain& _accessoryConfig();
  static const std::vector<AccessorySub>* GetItems(EnumDressPart key);
  static const AccessorySub* GetItem(EnumDressPart key, int id);
};

}  // namespace Varnok
