// The level table ("LevelInfo") and the block-name table ("BlockName"), and the reader of all
// configuration files.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/core/Consts.h"

namespace Varnok {

struct LevelSub {
  std::vector<std::vector<int>> blocks;  // tile-look numbers, [row][column]
  std::vector<std::vector<int>> points;  // tile kinds (EnumBlockType), [row][column]
  int tools = 0;                          // flags granted
};

struct LevelMain {
  std::vector<LevelSub> levels;  // level N at position N - 1
};

class LevelConfig {
 public:
  static void updateConfig(const std::string& jsonPath);
  static LevelMain& _levelConfig();
  // `level` counts from 1; a level, row or column outside the table throws std::out_of_range.
  static EnumBlockType GetBlockType(int level, int row, int col);
  static int GetBlockDress(int level, int row, int col);
  static float GetMatrixLen(int level, bool isCol);
  static int GetNumTools(int level);
  static int GetMaxLv();

 private:
  static const LevelSub& Level(int level);
};

struct BlockNameSub {
  int Id = 0;
  std::string name;
};

struct BlockNameMain {
  std::vector<BlockNameSub> list;
};

class BlockNameConfig {
 public:
  static void updateConfig(const std::string& jsonPath);
  static BlockNameMain& _blockName();
  // The entry at position id - 1; nothing for an id below 1.
  static const BlockNameSub* GetItems(int id);
};

class ConfigMgr {
 public:
  static constexpr const char* jsonPath = "Json/";
  // Reads Mission, LevelInfo, BlockName, Accessories, Skin and Luck, in that order.
  static void InitConfigs();
};

}  // namespace Varnok
