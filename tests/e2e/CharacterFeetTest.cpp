// Each animal, chosen in the shop and played from launch, stands with its feet on the top face of
// its tile (on the start strip and on the board) and, felled by a bomb, lies on the tile: the
// snapshot's feetY (the lowest point of the body) against tileTopY.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/Headless.h"
#include "support/TestWorld.h"

using testing_support::Headless;
using testing_support::TempDir;

namespace {

TEST(CharacterFeet, EachAnimalStandsAndFallsOnItsTile) {
  struct Case {
    int entry;
    std::string animal;
  } cases[] = {{0, "Dog"}, {1, "Frog"}, {2, "Monkey"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.animal);
    TempDir data;
    // The dog is worn from the start; the others are chosen and worn on the characters tab.
    std::string script = "wait 6\ntap HelpUI/bg\n";
    if (c.entry > 0)
      script += "tap PreviewUI/btnDress\nwait 1\ntap DressMain/btnRole\ntap DressMain/list/Viewport/Content/" +
                std::to_string(c.entry) + "\ntap DressMain/btnWear\nwait 1.2\ntap DressMain/btnClose\nwait 1\n";
    // Level 1 has a bomb at row 0, column 2: up onto the board, then right onto it.
    script += "expect /role/template \"" + c.animal + "\"\ntap PreviewUI/bg\nwait 1\ndump\nswipe up\nwait 1\ndump\n"
              "swipe right\nwait 1.5\ndump\n";
    auto r = Headless(data.path()).Seed(3).Dump().Script(script);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::vector<nlohmann::json> roles;
    for (const nlohmann::json& s : r.Snapshots()) roles.push_back(s["role"]);
    ASSERT_GE(roles.size(), 3u);
    for (int i : {0, 1}) {
      SCOPED_TRACE(i == 0 ? "on the start strip" : "on the board");
      EXPECT_TRUE(roles[i]["alive"].get<bool>());
      EXPECT_NEAR(roles[i]["feetY"].get<double>(), roles[i]["tileTopY"].get<double>(), 0.02);
    }
    EXPECT_EQ(roles[1]["pos"], nlohmann::json::parse("[1, 0]"));
    const auto& fallen = roles[2];
    EXPECT_FALSE(fallen["alive"].get<bool>());
    double gap = fallen["feetY"].get<double>() - fallen["tileTopY"].get<double>();
    EXPECT_GE(gap, -0.01) << "nothing sinks into the tile";
    EXPECT_LT(gap, 0.03) << "the body lies on the tile, not above it";
  }
}

}  // namespace
