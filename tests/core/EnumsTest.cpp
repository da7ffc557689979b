/*
 * Checks how the game's enums serve as text. ToString turns a member into its name, and GetValue
 * takes such a name, or a built key like "role1", to an optional string. An unknown key gives
 * nullopt and a log line.
 */
#include <gtest/gtest.h>

#include "game/core/Consts.h"
#include "support/TestWorld.h"

using namespace Varnok;
using testing_support::LogCapture;
using testing_support::TestWorld;

TEST(EnumsTest, CharacterAndSlotKeysResolveAndMissesAreLogged) {
  TestWorld w;
  // Created before the lookups so that it catches the line logged for role3.
  LogCapture log;
  auto& e = Enums::Instance();
  EXPECT_EQ(e.GetValue("role1"), "Frog");
  EXPECT_EQ(e.GetValue("role" + std::to_string(0)), "Dog");
  EXPECT_EQ(e.GetValue(std::string(ToString(EnumDressPart::head))), "dil_tb");
  EXPECT_EQ(e.GetValue("role" + std::to_string(3)), std::nullopt);
  EXPECT_TRUE(log.Contains("未找到Key:role3"));
  // Only five slots have description pictures.
  EXPECT_EQ(e.GetValue(std::string(ToString(EnumDressPart::weaponL))), std::nullopt);
  EXPECT_EQ(e.entries().size(), 11u);
  EXPECT_EQ(e.entries().front().first, "role0");
}

// Names come back letter for letter, capitals and odd spellings included. The cast 11 has no
// member and gives an empty name instead of failing.
TEST(EnumsTest, MemberNamesAreTheTextKeys) {
  struct Case {
    std::string_view got, want;
  } cases[] = {
      {ToString(prefName::curLevel), "curLevel"},     {ToString(prefName::verifyID), "verifyID"},
      {ToString(prefName::fragment1), "fragment1"},   {ToString(EnumDressPart::weaponR), "weaponR"},
      {ToString(EnumDressPart::Charac), "Charac"},    {ToString(missionIndex::mission11), "mission11"},
      {ToString(EnumPartDesc::dil_jb), "dil_jb"},     {ToString(EnumRoleData::WEAPONL), "WEAPONL"},
      {ToString(EnumUnlockType::Vedio), "Vedio"},     {ToString(roleDir::left), "left"},
      {ToString(static_cast<prefName>(11)), ""},
  };
  for (auto& c : cases) EXPECT_EQ(c.got, c.want);
  // The numbers are pinned too: a member inserted ahead of one of these would shift it.
  EXPECT_EQ(static_cast<int>(EnumRoleData::NAME), 9);
  EXPECT_EQ(static_cast<int>(prefName::country), 9);
  EXPECT_LT(Consts::LoadUIOrder, Consts::TopUIOrder);
  EXPECT_EQ(std::string(EnumsUI::Node), "UINode");
  EXPECT_EQ(std::string(EnumsPrefab::InfiniteChanllenge), "Infinite");
}
