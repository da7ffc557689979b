// The outfit shop's unlock rules as plain data: what a locked item's button shows, what a press
// does at and around its cost, the video count, the keys, and the lookup of an item's kind.
#include <gtest/gtest.h>

#include "game/ConfigMgr.h"
#include "game/board/LevelConfig.h"
#include "game/characters/SkinConfig.h"
#include "game/outfits/DressUnlock.h"
#include "support/TestWorld.h"

using namespace Varnok;
using K = EnumUnlockType;

// The key is the prefix, the slot's name and the id run together with no separator. Unlocks are
// stored under it, so a changed prefix or slot name would leave what a player has already unlocked
// under a key no longer read.
TEST(DressUnlockTest, KeysJoinPrefixSlotAndId) {
  EXPECT_EQ(DressStateKey(EnumDressPart::weaponR, 2), "dressStateweaponR2");
  EXPECT_EQ(VedioStateKey(EnumDressPart::head, 0), "vedioStatehead0");
  EXPECT_EQ(DressStateKey(EnumDressPart::skin, 12), "dressStateskin12");
}

// A locked card shows its price or condition before it is tapped; an unlocked or free one shows
// nothing.
TEST(DressUnlockTest, LockedCardsCarryTheirPriceOrCondition) {
  // One set of values serves all the cards. The video card shows progress, 1 watched of 3 as
  // "1/3"; the level and login cards name their target alone.
  UnlockValues v;
  v.videosWatched = 1;
  struct Case {
    K kind;
    int cost;
    bool unlocked;
    std::optional<CardTag> tag;
  } cases[] = {
      {K::Gold, 200, false, CardTag{"dil_jb 1", "200"}},
      {K::Vedio, 3, false, CardTag{"dil_vedio", "1/3"}},
      {K::Level, 15, false, CardTag{"", "第15关"}},
      {K::Login, 5, false, CardTag{"", "登录5天"}},
      {K::Fragment, 20, false, CardTag{"dl_sp", "20"}},
      {K::Gold, 200, true, std::nullopt},
      {K::Default, 0, false, std::nullopt},
  };
  // The whole optional is compared, so a tag with empty fields does not pass where no tag is
  // expected.
  for (const Case& c : cases) EXPECT_EQ(CardTagFor(c.kind, c.cost, v, c.unlocked), c.tag) << static_cast<int>(c.kind);
}

TEST(DressUnlockTest, LockedButtonsShowWhatUnlockingTakes) {
  UnlockValues v;
  v.gold = 150;
  v.level = 3;
  v.loginDays = 2;
  v.fragments = 4;
  // With two of three videos watched the description states the remainder, 3 - 2 = 1, while the
  // level, login and fragment texts show have and need, such as "3/5".
  v.videosWatched = 2;
  struct Case {
    K kind;
    int cost;
    bool descShown;
    const char* desc;
    const char* text;
    // In these rows the text stands at x 50 beside a price icon and at 0 without one.
    eng::Vec2 textPos;
    const char* priceIcon;
    bool video;
  } cases[] = {
      {K::Vedio, 3, true, "观看视频1次后解锁皮肤", "观看视频", {0, 170}, "", true},
      {K::Gold, 200, false, "", "200", {50, 170}, "dil_jb 1", false},
      {K::Level, 5, true, "通过关卡5后解锁", "3/5", {0, 170}, "", false},
      {K::Login, 7, true, "累计登录7天后解锁", "2/7", {0, 170}, "", false},
      {K::Fragment, 10, false, "", "4/10", {50, 170}, "dl_sp", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(ToString(c.kind)));
    auto look = LockedLook(c.kind, c.cost, v);
    // A fatal check, because the lines below dereference the look.
    ASSERT_TRUE(look);
    EXPECT_EQ(look->sprite, "dil_kspdann");
    EXPECT_EQ(look->descShown, c.descShown);
    if (c.descShown) {
      EXPECT_EQ(look->desc, c.desc);
    }
    EXPECT_EQ(look->text, c.text);
    EXPECT_EQ(look->textPos.x, c.textPos.x);
    EXPECT_EQ(look->textPos.y, c.textPos.y);
    EXPECT_EQ(look->priceIcon, c.priceIcon);
    EXPECT_EQ(look->videoIcon, c.video);
  }
  // Before the first video the whole count is missing.
  v.videosWatched = 0;
  EXPECT_EQ(LockedLook(K::Vedio, 3, v)->desc, "观看视频3次后解锁皮肤");
  // A free item has no locked look, and neither has a number that is no unlock kind, such as 9.
  EXPECT_FALSE(LockedLook(K::Default, 0, v));
  EXPECT_FALSE(LockedLook(static_cast<K>(9), 1, v));

  WearBtnLook wear = WearLook();
  EXPECT_EQ(wear.sprite, "dil_zbanls");
  EXPECT_FALSE(wear.descShown);
  EXPECT_EQ(wear.text, "");
}

// Each kind is tried below its cost and at or above it: 150 gold of 200 is refused with a notice,
// exactly 200 unlocks.
TEST(DressUnlockTest, PressesUnlockAtTheCostAndRefuseBelowIt) {
  struct Case {
    K kind;
    int cost, have;
    bool unlock;
    const char* notice;
  } cases[] = {
      {K::Gold, 200, 150, false, "金币不足"},   {K::Gold, 200, 200, true, ""},
      {K::Gold, 200, 250, true, ""},            {K::Level, 5, 3, false, "未通过关卡"},
      {K::Level, 5, 5, true, ""},               {K::Login, 3, 2, false, "登录天数不足"},
      {K::Login, 3, 4, true, ""},               {K::Fragment, 10, 9, false, "碎片不足"},
      {K::Fragment, 10, 10, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(ToString(c.kind)) + " " + std::to_string(c.have));
    UnlockValues v;
    // All four counters get the same number, so a single column serves every kind in the table.
    v.gold = v.level = v.loginDays = v.fragments = c.have;
    UnlockPress p = PressLocked(c.kind, c.cost, v);
    EXPECT_EQ(p.unlock, c.unlock);
    EXPECT_EQ(p.notice, c.notice);
    EXPECT_FALSE(p.askVideo);
    // Only gold is paid; fragments are a threshold.
    if (c.kind == K::Gold && c.unlock) {
      ASSERT_TRUE(p.goldAfter);
      // The balance comes back in the result: 250 gold at a cost of 200 gives 50.
      EXPECT_EQ(*p.goldAfter, c.have - c.cost);
    } else {
      EXPECT_FALSE(p.goldAfter);
    }
  }
  // A video item's press neither unlocks nor refuses: it asks for a video, and AfterVideo decides
  // the unlock.
  UnlockPress video = PressLocked(K::Vedio, 3, {});
  EXPECT_TRUE(video.askVideo);
  EXPECT_FALSE(video.unlock);
  EXPECT_EQ(video.notice, "");
}

TEST(DressUnlockTest, EachVideoCountsOneAndTheLastUnlocks) {
  int watched = 0;
  bool unlocked = false;
  for (int i = 0; i < 3; ++i) {
    // Checked before each call, so the flag must still be false after 0, 1 and 2 videos; the third
    // call makes it true.
    EXPECT_FALSE(unlocked) << "unlocked after " << i << " videos";
    VideoCount c = AfterVideo(watched, 3);
    watched = c.watched;
    unlocked = c.unlock;
  }
  EXPECT_EQ(watched, 3);
  EXPECT_TRUE(unlocked);
  EXPECT_TRUE(AfterVideo(0, 1).unlock);
}

TEST(DressUnlockTest, ItemKindsComeFromTheListTheShopShows) {
  // The world comes first because InitConfigs reads the tables through its assets.
  testing_support::TestWorld w;
  ConfigMgr::InitConfigs();
  auto expect = [](EnumDressPart slot, int id, const std::string& who, int type, int cost) {
    auto u = FindItemUnlock(slot, id, who);
    // A failed ASSERT leaves the lambda alone, so the remaining lookups still run.
    ASSERT_TRUE(u) << ToString(slot) << " " << id;
    EXPECT_EQ(static_cast<int>(u->type), type);
    EXPECT_EQ(u->cost, cost);
  };
  // Expected kinds and costs are taken from the tables, so a new price does not break the test.
  // Skins are listed per animal; faces share one list.
  const auto& frogSkin = SkinConfig::GetItems(std::string("frog"))->at(1);
  expect(EnumDressPart::skin, 1, "frog", frogSkin.type, frogSkin.cost);
  const auto& face = SkinConfig::GetItems(std::string("face"))->at(2);
  expect(EnumDressPart::face, 2, "dog", face.type, face.cost);
  // Hand items are the accessory list "weapon".
  const auto& hand = AccessoryConfig::GetItems(EnumDressPart::weapon)->at(3);
  expect(EnumDressPart::weaponR, 3, "dog", hand.type, hand.cost);
  const auto& head = AccessoryConfig::GetItems(EnumDressPart::head)->at(1);
  expect(EnumDressPart::head, 1, "monkey", head.type, head.cost);
  // An id past the end, an unknown animal and a negative id each give no result instead of an
  // exception.
  EXPECT_FALSE(FindItemUnlock(EnumDressPart::head, 99, "dog"));
  EXPECT_FALSE(FindItemUnlock(EnumDressPart::skin, 0, "cat"));
  EXPECT_FALSE(FindItemUnlock(EnumDressPart::neck, -1, "dog"));
}
