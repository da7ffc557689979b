// One tile's record: where it is and what it holds. Pooled under "BlockData".
#pragma once
#include <array>

#include "game/core/BaseObj.h"
#include "game/core/Consts.h"

namespace Varnok {

class BlockData : public BaseData {
 public:
  BlockData() { name = EnumData::Block; }
  // Level tile: its kind comes from the level table.
  void Init(int level, int row, int col);
  // Endless-board tile: `_type` 1 is a bomb, anything else blank.
  void InitInfinite(int row, int col, int _type);
  // Back to the record pool; the fields stay until the next Init overwrites them.
  void Reset() override;

  std::array<int, 2> pos{0, 0};  // [row, column]
  EnumBlockType type = EnumBlockType::blank;
  bool isFlag = false;
};

}  // namespace Varnok
