// One tile's record: where it is, and its state read from the board model it belongs to. Pooled
// under "BlockData"; a tile holds one while it is part of a board.
#pragma once
#include "game/board/BoardModel.h"
#include "game/board/Cell.h"
#include "game/core/BaseObj.h"
#include "game/core/Consts.h"

namespace Varnok {

class BlockData : public BaseData {
 public:
  BlockData() { name = EnumData::Block; }
  // The record of the tile at `cell` of `board`; the board outlives it.
  void Init(BoardModel& board, Cell cell);
  // Back to the record pool; the fields stay until the next Init overwrites them.
  void Reset() override;

  EnumBlockType type() const { return _board->At(pos)->kind; }
  bool isFlag() const { return _board->IsFlagged(pos); }
  bool walked() const { return _board->IsWalked(pos); }
  BoardModel& board() const { return *_board; }

  Cell pos;

 private:
  BoardModel* _board = nullptr;
};

}  // namespace Varnok
