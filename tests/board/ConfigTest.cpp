/*
 * Checks how the game's JSON tables are read, looked up and refused. ConfigTest writes a table
 * into a temporary folder and opens a TestWorld with that folder as an extra content root;
 * updateConfig then fills the config class's table, and the static getters read from it. A getter
 * therefore answers for whatever was last read successfully, and a failed read leaves that in
 * place. The last test loads the game's own tables through InitConfigs and checks what the rest of
 * the game relies on in them.
 */
#include <gtest/gtest.h>

#include <regex>

#include "game/ConfigMgr.h"
#include "game/board/LevelConfig.h"
#include "game/characters/SkinConfig.h"
#include "game/core/ConfigRead.h"
#include "game/progression/LuckConfig.h"
#include "game/progression/MissionConfig.h"
#include "support/TestWorld.h"

using namespace Varnok;
using testing_support::TempDir;
using testing_support::TestWorld;
using testing_support::WorldOptions;

namespace {

// Three levels; the second has an 8 x 6 board; unknown fields are ignored.
const char* kLevels = R"({"levels":[
  {"tools":1,"blocks":[[1,1,1],[1,1,1]],"points":[[0,1,2],[1,1,1]],"note":"ignored"},
  {"tools":2,"blocks":[[1,1,1,1,1,1],[1,1,1,1,1,1],[1,1,1,1,1,1],[1,1,1,1,1,1],
                       [1,1,1,1,1,1],[1,1,1,1,1,1],[1,1,1,1,1,1],[1,1,1,1,1,7]],
             "points":[[2,1,1,1,1,1],[1,1,1,1,1,1],[1,1,1,1,1,1],[1,1,1,1,1,1],
                       [1,1,1,1,1,1],[1,1,1,1,1,1],[1,1,1,1,1,1],[1,1,1,1,1,1]]},
  {"tools":5,"blocks":[[3]],"points":[[1]]}]})";

// The folder belongs to the fixture, which outlives the test body, so the files are still there
// for as long as the world made in a test exists.
class ConfigTest : public ::testing::Test {
 protected:
  // The file goes under builtin/Json, the place where the path in ConfigMgr::jsonPath is resolved
  // within a content root. The world is returned as a fresh value and so is built directly in the
  // caller's variable.
  TestWorld WorldWith(const std::string& file, const std::string& text) {
    dir.Write("builtin/Json/" + file + ".json", text);
    return TestWorld(WorldOptions{.extraRoots = {dir.path()}});
  }
  TempDir dir;
};

TEST_F(ConfigTest, LevelTableLookups) {
  TestWorld w = WorldWith("LevelInfo", kLevels);
  LevelConfig::updateConfig(ConfigMgr::jsonPath);
  EXPECT_EQ(LevelConfig::GetMaxLv(), 3);
  EXPECT_EQ(LevelConfig::GetNumTools(3), 5);
  // The second argument picks the direction: false gives the 8 rows, true the 6 columns.
  EXPECT_FLOAT_EQ(LevelConfig::GetMatrixLen(2, false), 8.0f);
  EXPECT_FLOAT_EQ(LevelConfig::GetMatrixLen(2, true), 6.0f);
  // Levels count from 1, but rows and columns from 0. The kind comes from points, where 2 is a
  // bomb and 0 an obstacle, and the dress comes from blocks, whose last entry in level 2 is the 7
  // read below.
  EXPECT_EQ(LevelConfig::GetBlockType(2, 0, 0), EnumBlockType::bomb);
  EXPECT_EQ(LevelConfig::GetBlockType(1, 0, 0), EnumBlockType::obstacle);
  EXPECT_EQ(LevelConfig::GetBlockDress(2, 7, 5), 7);
  // Outside the table is an index error for the caller.
  EXPECT_THROW(LevelConfig::GetNumTools(0), std::out_of_range);
  // The table has three levels, and level 1 has 2 rows of 3 tiles, so level 4, row 2 and column 3
  // are each the first value past the end.
  EXPECT_THROW(LevelConfig::GetNumTools(4), std::out_of_range);
  EXPECT_THROW(LevelConfig::GetBlockType(1, 2, 0), std::out_of_range);
  EXPECT_THROW(LevelConfig::GetBlockType(1, 0, 3), std::out_of_range);
}

TEST_F(ConfigTest, BlockNamesCountFromOneByPosition) {
  TestWorld w = WorldWith("BlockName", R"({"list":[{"Id":7,"name":"first"},{"Id":1,"name":"second"}]})");
  BlockNameConfig::updateConfig(ConfigMgr::jsonPath);
  // Zero and negative positions mean no entry and give null, whereas a position past the end
  // throws. The Id field plays no part in the lookup: position 1 finds the entry with Id 7.
  EXPECT_EQ(BlockNameConfig::GetItems(0), nullptr);
  EXPECT_EQ(BlockNameConfig::GetItems(-3), nullptr);
  ASSERT_NE(BlockNameConfig::GetItems(1), nullptr);
  EXPECT_EQ(BlockNameConfig::GetItems(1)->name, "first");
  EXPECT_EQ(BlockNameConfig::GetItems(1)->Id, 7);
  EXPECT_THROW(BlockNameConfig::GetItems(3), std::out_of_range);
}

TEST_F(ConfigTest, BadFilesNameTheFileAndKeepTheOldTable) {
  TestWorld w = WorldWith("LevelInfo", kLevels);
  LevelConfig::updateConfig(ConfigMgr::jsonPath);
  // Each case pairs a broken text with a fragment its error message must contain: broken syntax, a
  // wrong field type, rows of unequal length and a top level that is not an object.
  struct Case {
    const char* text;
    const char* why;
  } cases[] = {
      {"{\"levels\": [", "parse error"},
      {R"({"levels":[{"tools":"two"}]})", "number"},
      {R"({"levels":[{"blocks":[[1,1],[1]]}]})", "same length"},
      {R"([1,2,3])", "one JSON object"},
  };
  for (auto& c : cases) {
    dir.Write("builtin/Json/LevelInfo.json", c.text);
    try {
      // Reading must throw a ConfigError; if it returns, the next line records the failure.
      LevelConfig::updateConfig(ConfigMgr::jsonPath);
      ADD_FAILURE() << "accepted " << c.text;
    } catch (const ConfigError& e) {
      EXPECT_NE(std::string(e.what()).find("Json/LevelInfo"), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.why), std::string::npos) << e.what();
    }
    EXPECT_EQ(LevelConfig::GetMaxLv(), 3);  // the table read before stays
  }
  // A world without the game's content makes InitConfigs fail at the first table it asks for, and
  // the message must name that table.
  TestWorld bare(WorldOptions{.gameContent = false});
  try {
    ConfigMgr::InitConfigs();
    ADD_FAILURE() << "start-up went on without configuration files";
  } catch (const ConfigError& e) {
    EXPECT_NE(std::string(e.what()).find("Json/Mission"), std::string::npos) << e.what();  // the first one read
  }
}

TEST_F(ConfigTest, AbsentFieldsKeepDefaults) {
  // One entry per sector of the wheel; the last eight say nothing.
  TestWorld w = WorldWith("Luck", R"({"luck":[{"num":5},{"rate":12.5,"type":1},{},{},{},{},{},{},{},{}]})");
  LuckConfig::updateConfig(ConfigMgr::jsonPath);
  // Wheel entries count from 0, unlike levels. The first entry gives only num, so its type stays
  // 0, and the second leaves out num, which stays 0 too.
  EXPECT_EQ(LuckConfig::GetItems(0).num, 5);
  EXPECT_EQ(LuckConfig::GetItems(0).type, 0);
  EXPECT_FLOAT_EQ(LuckConfig::GetItems(1).rate, 12.5f);
  EXPECT_EQ(LuckConfig::GetItems(1).num, 0);
}

// The game's own tables, as shipped.
TEST(ShippedConfigTest, TablesFitTheirUses) {
  TestWorld w;
  ConfigMgr::InitConfigs();
  EXPECT_GE(LevelConfig::GetMaxLv(), 1);
  for (int lv = 1; lv <= LevelConfig::GetMaxLv(); ++lv) {
    int rows = static_cast<int>(LevelConfig::GetMatrixLen(lv, false));
    int cols = static_cast<int>(LevelConfig::GetMatrixLen(lv, true));
    ASSERT_GT(rows * cols, 0) << "level " << lv;
    // The raw list counts from 0, so level lv is found at lv - 1.
    const auto& sub = LevelConfig::_levelConfig().levels[lv - 1];
    // The kinds must cover the whole board, since a tile's kind is looked up by its row and
    // column; a shorter list would throw in play.
    ASSERT_GE(sub.points.size(), static_cast<size_t>(rows)) << "level " << lv;
    for (auto& row : sub.points) {
      ASSERT_GE(row.size(), static_cast<size_t>(cols)) << "level " << lv;
      for (int v : row) EXPECT_TRUE(v >= 0 && v <= 2) << "level " << lv;
    }
  }
  const auto& missions = MissionConfig::GetList();
  ASSERT_EQ(missions.size(), 12u);
  for (size_t i = 0; i < missions.size(); ++i) {
    const auto& m = missions[i];
    // The index stored in a mission has to match its place in the list.
    EXPECT_EQ(m.index, static_cast<int>(i));
    EXPECT_FALSE(m.condition.empty());
    // The list of numbers may be longer than the list of conditions but not shorter, so that each
    // condition has a number at its own place.
    EXPECT_LE(m.condition.size(), m.num.size());
    EXPECT_NE(m.desc.find("{0}"), std::string::npos) << m.desc;
    EXPECT_FALSE(m.name.empty());
  }
  // The rates of the ten sectors are shares in percent and must add up to 100.
  float sum = 0;
  for (int i = 0; i < 10; ++i) sum += LuckConfig::GetItems(i).rate;
  EXPECT_FLOAT_EQ(sum, 100.0f);
  for (const char* key : {"dog", "frog", "monkey", "face"}) {
    ASSERT_NE(SkinConfig::GetItems(std::string(key)), nullptr) << key;
    // The first skin of each list is of the default unlock type.
    EXPECT_EQ(SkinConfig::GetItem(key, 0)->type, static_cast<int>(EnumUnlockType::Default)) << key;
  }
  // The face list is found by its slot and by its name, and it is the table's "face" list.
  ASSERT_NE(SkinConfig::GetItems(EnumDressPart::face), nullptr);
  // Both lookups return a pointer to the same list, not two lists with equal contents.
  EXPECT_EQ(SkinConfig::GetItems(EnumDressPart::face), SkinConfig::GetItems(std::string("face")));
  EXPECT_EQ(SkinConfig::GetItem("face", 1)->name, "Face1");
  // No skin list under slot names, so the shop falls back to the character's own skins.
  for (const char* key : {"skin", "head", "neck", "weaponR"}) EXPECT_EQ(SkinConfig::GetItems(std::string(key)), nullptr);
  EXPECT_EQ(SkinConfig::GetItem("skin", 0), nullptr);
  // The accessory table has no list for weaponR, so null is the expected answer and callers have
  // to allow for it.
  EXPECT_EQ(AccessoryConfig::GetItems(EnumDressPart::weaponR), nullptr);
  for (auto part : {EnumDressPart::weapon, EnumDressPart::neck, EnumDressPart::head}) {
    // Stops the test on null, because the next line and the loop over the weapons dereference the
    // list.
    ASSERT_NE(AccessoryConfig::GetItems(part), nullptr);
    EXPECT_FALSE(AccessoryConfig::GetItems(part)->empty());
  }
  for (auto& item : *AccessoryConfig::GetItems(EnumDressPart::weapon)) EXPECT_FALSE(item.toolBg.empty()) << item.name;
  // Entry 0 of the head list is the one named HeadNone, so the order of that list matters.
  EXPECT_EQ(AccessoryConfig::GetItem(EnumDressPart::head, 0)->name, "HeadNone");
}

}  // namespace
