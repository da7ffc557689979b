// The level table ("LevelInfo") and the block-name table ("BlockName"). The level table's records
// and rules are in LevelTable.h; game/ConfigMgr.h reads every configuration file at start-up.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/board/LevelTable.h"
#include "game/core/Consts.h"

namespace Varnok {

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

}  // namespace Varnok
