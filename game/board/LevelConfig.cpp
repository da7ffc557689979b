#include "game/board/LevelConfig.h"

#include <stdexcept>

#include "engine/core/World.h"
#include "game/core/ConfigRead.h"
#include "game/outfits/SkinConfig.h"
#include "game/progression/LuckConfig.h"
#include "game/progression/MissionConfig.h"

namespace Varnok {

namespace {
struct LevelSlot {
  LevelMain table;
};
struct BlockNameSlot {
  BlockNameMain table;
};

void ReadMatrix(const nlohmann::json& j, const char* key, std::vector<std::vector<int>>& out) {
  auto it = j.find(key);
  if (it == j.end() || it->is_null()) return;
  out = ReadValue<std::vector<std::vector<int>>>(*it, std::string("field ") + key);
  for (size_t r = 1; r < out.size(); ++r)
    if (out[r].size() != out[0].size())
      throw std::invalid_argument(std::string("rows of ") + key + " must all have the same length");
}
}  // namespace

LevelMain& LevelConfig::_levelConfig() { return eng::World::Current().Single<LevelSlot>().table; }

void LevelConfig::updateConfig(const std::string& jsonPath) {
  auto root = LoadConfigFile<LevelMain>(jsonPath + "LevelInfo", [](const nlohmann::json& j, LevelMain& m) {
    int n = 0;
    ReadList(j, "levels", m.levels, [&n](const nlohmann::json& e, LevelSub& s) {
      ++n;  // a value the reader refuses is reported with the level it belongs to
      try {
        ReadMatrix(e, "blocks", s.blocks);
        ReadMatrix(e, "points", s.points);
        ReadField(e, "tools", s.tools);
      } catch (const std::exception& ex) {
        throw std::invalid_argument("level " + std::to_string(n) + ": " + ex.what());
      }
    });
    // Checked here, before play: a level the board cannot build would otherwise fail (or show a
    // negative flag count) only when it is reached.
    for (size_t i = 0; i < m.levels.size(); ++i) {
      const LevelSub& s = m.levels[i];
      std::string name = "level " + std::to_string(i + 1) + ": ";
      if (s.tools < 0) throw std::invalid_argument(name + "the flag count " + std::to_string(s.tools) + " is negative");
      if (s.blocks.empty() || s.blocks[0].empty()) throw std::invalid_argument(name + "the board has no tiles");
      if (s.points.size() != s.blocks.size() || s.points[0].size() != s.blocks[0].size())
        throw std::invalid_argument(name + "points and blocks differ in size");
      for (auto& row : s.points)
        for (int v : row)
          if (v < static_cast<int>(EnumBlockType::obstacle) || v > static_cast<int>(EnumBlockType::bomb))
            throw std::invalid_argument(name + "tile kind " + std::to_string(v) + " is not 0, 1 or 2");
    }
  });
  _levelConfig() = std::move(*root);
}

const LevelSub& LevelConfig::Level(int level) {
  auto& levels = _levelConfig().levels;
  if (level < 1 || level > static_cast<int>(levels.size()))
    throw std::out_of_range("level " + std::to_string(level) + " is not in the level table");
  return levels[static_cast<size_t>(level - 1)];
}

EnumBlockType LevelConfig::GetBlockType(int level, int row, int col) {
  return static_cast<EnumBlockType>(Level(level).points.at(static_cast<size_t>(row)).at(static_cast<size_t>(col)));
}

int LevelConfig::GetBlockDress(int level, int row, int col) {
  return Level(level).blocks.at(static_cast<size_t>(row)).at(static_cast<size_t>(col));
}

float LevelConfig::GetMatrixLen(int level, bool isCol) {
  const auto& b = Level(level).blocks;
  if (!isCol) return static_cast<float>(b.size());
  return b.empty() ? 0.0f : static_cast<float>(b[0].size());
}

int LevelConfig::GetNumTools(int level) { return Level(level).tools; }

int LevelConfig::GetMaxLv() { return static_cast<int>(_levelConfig().levels.size()); }

BlockNameMain& BlockNameConfig::_blockName() { return eng::World::Current().Single<BlockNameSlot>().table; }

void BlockNameConfig::updateConfig(const std::string& jsonPath) {
  auto root = LoadConfigFile<BlockNameMain>(jsonPath + "BlockName", [](const nlohmann::json& j, BlockNameMain& m) {
    ReadList(j, "list", m.list, [](const nlohmann::json& e, BlockNameSub& s) {
      ReadField(e, "Id", s.Id);
      ReadField(e, "name", s.name);
    });
  });
  _blockName() = std::move(*root);
}

const BlockNameSub* BlockNameConfig::GetItems(int id) {
  if (id < 1) return nullptr;
  return &_blockName().list.at(static_cast<size_t>(id - 1));
}

void ConfigMgr::InitConfigs() {
  MissionConfig::updateConfig(jsonPath);
  LevelConfig::updateConfig(jsonPath);
  BlockNameConfig::updateConfig(jsonPath);
  AccessoryConfig::updateConfig(jsonPath);
  SkinConfig::updateConfig(jsonPath);
  LuckConfig::updateConfig(jsonPath);
}

}  // namespace Varnok
