/*
 * Fills a pooled tile record from the level table or an endless-board type number, clearing the
 * flag both times, and returns it to the pool on Reset.
 */
#include "game/board/BlockData.h"

#include "game/board/LevelConfig.h"
#include "game/core/ObjPool.h"

namespace Varnok {

void BlockData::Init(int level, int row, int col) {
  pos = {row, col};
  type = LevelConfig::GetBlockType(level, row, col);
  isFlag = false;
}

void BlockData::InitInfinite(int row, int col, int _type) {
  pos = {row, col};
  type = _type == 1 ? EnumBlockType::bomb : EnumBlockType::blank;
  isFlag = false;
}

void BlockData::Reset() { DataMgr<BlockData>::Instance().PushData(EnumData::Block, this); }

}  // namespace Varnok
