/*
 * Keeps the level and block-name tables in the current world and answers lookups on them. Each
 * updateConfig replaces its whole table and has to run before the lookups, since Level throws on
 * an empty one. Level numbers and ids count from 1 and become positions from 0 here.
 */
#include "game/board/LevelConfig.h"

#include <stdexcept>

#include "engine/core/World.h"
#include "game/core/ConfigRead.h"
#include "game/persistence/DbMgr.h"

namespace Varnok {

namespace {
struct LevelSlot {
  LevelMain table;
};
struct BlockNameSlot {
  BlockNameMain table;
};
}  // namespace

LevelMain& LevelConfig::_levelConfig() { return eng::World::Current().Single<LevelSlot>().table; }

void LevelConfig::updateConfig(const std::string& jsonPath) {
  // The file is read in full before the assignment, so a load that throws leaves the old table in
  // place.
  _levelConfig() = std::move(*LoadConfigFile<LevelMain>(jsonPath + "LevelInfo", ReadLevelTable));
  DbMgr::Instance().SetLevelCount(GetMaxLv());  // the stored level is kept within the table
}

const LevelSub& LevelConfig::Level(int level) {
  auto& levels = _levelConfig().levels;
  if (level < 1 || level > static_cast<int>(levels.size()))
    throw std::out_of_range("level " + std::to_string(level) + " is not in the level table");
  return levels[static_cast<size_t>(level - 1)];
}

EnumBlockType LevelConfig::GetBlockType(int level, int row, int col) {
  // A negative row or column turns into a huge size_t, which at() rejects like a position past the
  // end.
  return static_cast<EnumBlockType>(Level(level).points.at(static_cast<size_t>(row)).at(static_cast<size_t>(col)));
}

int LevelConfig::GetBlockDress(int level, int row, int col) {
  return Level(level).blocks.at(static_cast<size_t>(row)).at(static_cast<size_t>(col));
}

float LevelConfig::GetMatrixLen(int level, bool isCol) {
  const auto& b = Level(level).blocks;
  if (!isCol) return static_cast<float>(b.size());
  // The first row stands for all of them: ReadLevelTable refuses a board with rows of unequal
  // length.
  return b.empty() ? 0.0f : static_cast<float>(b[0].size());
}

int LevelConfig::GetNumTools(int level) { return Level(level).tools; }

int LevelConfig::GetMaxLv() { return static_cast<int>(_levelConfig().levels.size()); }

BlockNameMain& BlockNameConfig::_blockName() { return eng::World::Current().Single<BlockNameSlot>().table; }

void BlockNameConfig::updateConfig(const std::string& jsonPath) {
  auto root = LoadConfigFile<BlockNameMain>(jsonPath + "BlockName", [](eng::Json j, BlockNameMain& m) {
    ReadList(j, "list", m.list, [](eng::Json e, BlockNameSub& s) {
      ReadField(e, "Id", s.Id);
      ReadField(e, "name", s.name);
    });
  });
  _blockName() = std::move(*root);
}

// The position decides, not the entry's own Id: 3 gives list[2]. An id past the end throws instead
// of giving nullptr.
const BlockNameSub* BlockNameConfig::GetItems(int id) {
  if (id < 1) return nullptr;
  return &_blockName().list.at(static_cast<size_t>(id - 1));
}

}  // namespace Varnok
