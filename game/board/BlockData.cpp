/*
 * Ties a pooled record to one board cell and returns it after use.
 */
#include "game/board/BlockData.h"

#include "game/core/ObjPool.h"

namespace Varnok {

void BlockData::Init(BoardModel& board, Cell cell) {
  _board = &board;
  pos = cell;
}

void BlockData::Reset() { DataMgr<BlockData>::Instance().PushData(EnumData::Block, this); }

}  // namespace Varnok
