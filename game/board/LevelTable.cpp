#include "game/board/LevelTable.h"

#include <stdexcept>

#include "game/core/ConfigValue.h"
#include "game/core/Consts.h"

namespace Varnok {

namespace {

void ReadMatrix(eng::Json j, const char* key, std::vector<std::vector<int>>& out) {
  eng::Json v = j.find(key);
  if (!v || v.is_null()) return;
  out = config_detail::ReadNamed<std::vector<std::vector<int>>>(v, config_detail::ValueName{nullptr, key});
  for (size_t r = 1; r < out.size(); ++r)
    if (out[r].size() != out[0].size())
      throw std::invalid_argument(std::string("rows of ") + key + " must all have the same length");
}

// What a level needs to be built and played; checked at reading, since a level the board cannot
// build would otherwise fail (or show a negative flag count) only when it is reached.
void CheckLevel(const LevelSub& s) {
  if (s.tools < 0) throw std::invalid_argument("the flag count " + std::to_string(s.tools) + " is negative");
  if (s.blocks.empty() || s.blocks[0].empty()) throw std::invalid_argument("the board has no tiles");
  if (s.points.size() != s.blocks.size() || s.points[0].size() != s.blocks[0].size())
    throw std::invalid_argument("points and blocks differ in size");
  for (auto& row : s.points)
    for (int v : row)
      if (v < static_cast<int>(EnumBlockType::obstacle) || v > static_cast<int>(EnumBlockType::bomb))
        throw std::invalid_argument("tile kind " + std::to_string(v) + " is not 0, 1 or 2");
}

}  // namespace

void ReadLevelTable(eng::Json j, LevelMain& table) {
  int n = 0;
  ReadList(j, "levels", table.levels, [&n](eng::Json e, LevelSub& s) {
    ++n;  // every fault is reported with the level it belongs to
    try {
      ReadMatrix(e, "blocks", s.blocks);
      ReadMatrix(e, "points", s.points);
      ReadField(e, "tools", s.tools);
      CheckLevel(s);
    } catch (const std::exception& ex) {
      throw std::invalid_argument("level " + std::to_string(n) + ": " + ex.what());
    }
  });
  // A table without levels leaves no board to build: refused here, not when the home screen opens.
  if (table.levels.empty()) throw std::invalid_argument("the table has no levels");
}

LevelMain ParseLevelTable(const std::string& text) { return ParseConfigText<LevelMain>(text, ReadLevelTable); }

}  // namespace Varnok
