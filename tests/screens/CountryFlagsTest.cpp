// The flag catalogue: every number a player or a robot can hold has a picture of the flag sheet
// and a name, and the numbers the leaderboard's robots use stand for their countries.
#include <gtest/gtest.h>

#include "engine/assets/AssetCatalogue.h"
#include "game/persistence/DbMgr.h"
#include "game/screens/CountryFlags.h"
#include "support/TestWorld.h"

using namespace Varnok;
using testing_support::TestWorld;

TEST(CountryFlags, EveryNumberHasAPictureOfTheSheetAndAName) {
  TestWorld w;
  ASSERT_EQ(CountryFlags::All().size(), static_cast<size_t>(CountryFlags::kCount));
  for (int n = 1; n <= CountryFlags::kCount; ++n) {
    const std::string name = CountryFlags::SpriteName(n);
    const CountryFlag* flag = CountryFlags::Find(n);
    ASSERT_TRUE(flag) << n;
    EXPECT_FALSE(flag->zh.empty()) << n;
    EXPECT_FALSE(flag->en.empty()) << n;
    ASSERT_TRUE(w->catalogue().Has(eng::AssetKind::Sprite, name)) << name;
    eng::LoadHandle h;
    auto sprite = w->catalogue().LoadSprite(name, h);
    w->catalogue().Release(h);
    ASSERT_TRUE(sprite) << name;
    EXPECT_EQ(sprite->texture, "flags") << name;
    EXPECT_EQ(sprite->width * 2, sprite->height * 3) << name << " keeps the 3 : 2 shape";
    EXPECT_GE(sprite->height, 64) << name;
    EXPECT_LT(sprite->uv[0], sprite->uv[2]) << name;
    EXPECT_LT(sprite->uv[1], sprite->uv[3]) << name;
  }
  EXPECT_FALSE(w->catalogue().Has(eng::AssetKind::Sprite, CountryFlags::SpriteName(CountryFlags::kCount + 1)));
}

TEST(CountryFlags, TheRobotsNumbersStandForTheirCountries) {
  TestWorld w;
  const std::pair<int, const char*> fixed[] = {
      {218, "China"}, {1, "South Korea"}, {151, "United Kingdom"}, {190, "United States"}, {217, "Japan"}};
  for (auto [n, en] : fixed) {
    ASSERT_TRUE(CountryFlags::Find(n));
    EXPECT_EQ(CountryFlags::Find(n)->en, en) << n;
  }
  EXPECT_EQ(CountryFlags::Find(218)->zh, "中国");
  // Every country a robot can be given is one of them.
  for (const std::string& c : DbMgr::countries()) EXPECT_TRUE(CountryFlags::NumberOf(c)) << c;
}

TEST(CountryFlags, NumberOfReadsOnlyFlagNames) {
  const std::pair<const char*, std::optional<int>> cases[] = {
      {"flag (218)", 218}, {"'flag (1)'", 1},  {"flag (0)", std::nullopt},  {"flag (219)", std::nullopt},
      {"flag ()", std::nullopt}, {"flag (2x)", std::nullopt}, {"'flag (5)", std::nullopt}, {"", std::nullopt}};
  for (auto [text, n] : cases) EXPECT_EQ(CountryFlags::NumberOf(text), n) << text;
}
