// The shipped outfit catalogue as the shop sells it: every item reachable on a sensible curve,
// shared skin keys fair across the three animals; and a stored outfit that the catalogue no
// longer holds, read as the default instead of stopping the start.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

#include "game/ConfigMgr.h"
#include "game/board/LevelConfig.h"
#include "game/characters/SkinConfig.h"
#include "support/TestWorld.h"

using namespace Varnok;
using testing_support::LogCapture;
using testing_support::TestWorld;

namespace {

struct Item {
  std::string list;
  int type, cost;
};

std::vector<Item> AllItems() {
  std::vector<Item> all;
  for (auto& [key, items] : SkinConfig::_skinConfig().dic)
    for (auto& s : items) all.push_back({key, s.type, s.cost});
  for (auto& [key, items] : AccessoryConfig::_accessoryConfig().dic)
    for (auto& a : items) all.push_back({key, a.type, a.cost});
  return all;
}

}  // namespace

TEST(OutfitCatalogueTest, SkinNCostsTheSameForEveryAnimal) {
  TestWorld w;
  ConfigMgr::InitConfigs();
  // Unlock keys are per slot and id, so buying skin N of one animal unlocks it for all three:
  // the three lists must agree item by item.
  const auto* dog = SkinConfig::GetItems(std::string("dog"));
  ASSERT_NE(dog, nullptr);
  for (const char* other : {"frog", "monkey"}) {
    const auto* list = SkinConfig::GetItems(std::string(other));
    ASSERT_NE(list, nullptr) << other;
    ASSERT_EQ(list->size(), dog->size()) << other;
    for (size_t i = 0; i < dog->size(); ++i) {
      EXPECT_EQ((*list)[i].type, (*dog)[i].type) << other << " skin " << i;
      EXPECT_EQ((*list)[i].cost, (*dog)[i].cost) << other << " skin " << i;
    }
  }
}

TEST(OutfitCatalogueTest, EveryItemIsReachableOnACurve) {
  TestWorld w;
  ConfigMgr::InitConfigs();
  const int maxLevel = LevelConfig::GetMaxLv();
  std::set<int> kinds;
  int cheapGold = 0, free = 0;
  for (const Item& it : AllItems()) {
    SCOPED_TRACE(it.list + " " + ToString(static_cast<EnumUnlockType>(it.type)).data() + " " + std::to_string(it.cost));
    ASSERT_GE(it.type, 0);
    ASSERT_LE(it.type, static_cast<int>(EnumUnlockType::Fragment));
    kinds.insert(it.type);
    switch (static_cast<EnumUnlockType>(it.type)) {
      case EnumUnlockType::Default: ++free; break;
      case EnumUnlockType::Vedio: EXPECT_TRUE(it.cost >= 1 && it.cost <= 5); break;
      // A level pays 50 gold (100 after a video): nothing costs more than about a dozen levels.
      case EnumUnlockType::Gold:
        EXPECT_TRUE(it.cost >= 50 && it.cost <= 600);
        if (it.cost <= 200) ++cheapGold;
        break;
      case EnumUnlockType::Level: EXPECT_TRUE(it.cost >= 2 && it.cost <= maxLevel); break;
      case EnumUnlockType::Login: EXPECT_TRUE(it.cost >= 2 && it.cost <= 7); break;
      // About one or two fragments a day come from the wheel.
      case EnumUnlockType::Fragment: EXPECT_TRUE(it.cost >= 5 && it.cost <= 30); break;
    }
  }
  EXPECT_EQ(kinds.size(), 6u) << "every unlock kind is used";
  EXPECT_GE(cheapGold, 2) << "a few items within the first levels' gold";
  // Each list's first item is the free default, and there is a free item beyond the defaults.
  for (auto& [key, items] : SkinConfig::_skinConfig().dic) EXPECT_EQ(items.at(0).type, 0) << key;
  for (auto& [key, items] : AccessoryConfig::_accessoryConfig().dic) EXPECT_EQ(items.at(0).type, 0) << key;
  EXPECT_GT(free, 7);
}

TEST(OutfitCatalogueTest, StoredIdsOutsideTheCatalogueAreWornAsTheDefault) {
  TestWorld w;
  ConfigMgr::InitConfigs();
  size_t skins = SkinConfig::GetItems(std::string("frog"))->size();
  std::map<EnumDressPart, int> stored = {
      {EnumDressPart::Charac, 1},           {EnumDressPart::skin, static_cast<int>(skins)},
      {EnumDressPart::face, 1},             {EnumDressPart::head, -1},
      {EnumDressPart::neck, 99},            {EnumDressPart::weaponR, -4},
      {EnumDressPart::weaponL, 0}};
  LogCapture log;
  auto ids = WearableDressIds(stored);
  EXPECT_EQ(ids[EnumDressPart::Charac], 1);
  EXPECT_EQ(ids[EnumDressPart::skin], 0);
  EXPECT_EQ(ids[EnumDressPart::face], 1);
  EXPECT_EQ(ids[EnumDressPart::head], -1);  // nothing worn stays nothing
  EXPECT_EQ(ids[EnumDressPart::neck], 0);
  EXPECT_EQ(ids[EnumDressPart::weaponR], 0);
  EXPECT_EQ(log.lines().size(), 3u);
  EXPECT_TRUE(log.Contains("skin " + std::to_string(skins)));

  // An unknown animal is the dog, and its skins are then checked against the dog's list.
  stored[EnumDressPart::Charac] = 7;
  stored[EnumDressPart::skin] = 1;
  ids = WearableDressIds(stored);
  EXPECT_EQ(ids[EnumDressPart::Charac], 0);
  EXPECT_EQ(ids[EnumDressPart::skin], 1);
}
