#include "game/board/BlockMgr.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "game/board/Block.h"
#include "game/board/BlockData.h"
#include "game/board/BoardPlayer.h"
#include "game/board/InfiniteChanllenge.h"
#include "game/board/LevelConfig.h"
#include "game/core/MapNode.h"
#include "game/core/ObjPool.h"
#include "game/persistence/DbMgr.h"
#include "game/persistence/SimpleStorage.h"

namespace Varnok {

eng::Node* FindTemplateTile(eng::Node* boardRoot, int r, int c) {
  // Built in a small buffer: rebuilding a board walks hundreds of tiles and should not allocate.
  char path[48];
  // The returned length leaves out the terminator, so the view covers just the text: row 3, column
  // 12 gives "node/row3/col12", 15 characters. Two ints of the greatest length need 34, so the
  // buffer never cuts the path short.
  int n = std::snprintf(path, sizeof path, "node/row%d/col%d", r, c);
  return boardRoot->Find(std::string_view(path, static_cast<size_t>(n)));
}

namespace {

// The level table's kinds for every cell of the level.
void LoadLevelBoard(BoardModel& board, int level, int rows, int cols) {
  board.Reset(rows, cols);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) board.SetKind({c, r}, LevelConfig::GetBlockType(level, r, c));
}

}  // namespace

void BlockMgr::GenBlockMap() {
  if (!_blockMap.empty()) throw std::logic_error("GenBlockMap on a board that was not torn down");
  int level = DbMgr::Instance().CurLevel();  // always a level of the table
  curLv = std::to_string(level);
  curMap = ObjPool::Instance().PopItem(EnumsPrefab::Level + curLv);
  curMap->SetParent(MapNode::instance()->BlocksNode);
  int rows = static_cast<int>(GetMatrixLen(false)), cols = static_cast<int>(GetMatrixLen(true));
  LoadLevelBoard(_board, level, rows, cols);
  _blockMap.Reset(rows, cols);
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      Block* tile = nullptr;
      if (eng::Node* n = FindTemplateTile(curMap, r, c)) {
        tile = n->GetComponent<Block>();
        if (!tile)
          throw std::runtime_error("board tile at row " + std::to_string(r) + ", column " + std::to_string(c) +
                                   " of level " + curLv + " has no Block");
        tile->isInLevelMap = true;
      } else {
        tile = ObjPool::Instance().PopItem<Block>(EnumsPrefab::Cube);
        tile->isInLevelMap = false;
      }
      _blockMap.Set(r, c, tile);
    }
  }
  AttachRecords(_blockMap, _board);
  ArrangeBlockMap();
}

void BlockMgr::ArrangeBlockMap() {
  curMap->SetLocalPosition({0, 0, 0});
  float rows = GetMatrixLen(false), cols = GetMatrixLen(true);
  for (int r = 0; r < _blockMap.rows(); ++r)
    for (int c = 0; c < _blockMap.cols(); ++c)
      if (Block* tile = _blockMap.Get(r, c); tile && !tile->isInLevelMap)
        tile->SetPos({(static_cast<float>(c) - cols * 0.5f) * scale, 0, (static_cast<float>(r) - rows * 0.5f) * scale});
}

void ClearTiles(BlockMap& map) {
  for (Block* tile : map.tiles()) {
    if (!tile) continue;
    if (tile->isInLevelMap)
      tile->Raise();
    else
      ObjPool::Instance().PushItem(tile);
    tile->Reset();
  }
  // The pool may hand these tiles out again, so the map must not keep pointers to them.
  map.clear();
}

void ResetTilesInPlace(BlockMap& map) {
  for (Block* tile : map.tiles()) {
    if (!tile) continue;
    if (tile->isInLevelMap) tile->Raise();
    tile->Reset();
  }
}

void AttachRecords(BlockMap& map, BoardModel& board) {
  auto& records = DataMgr<BlockData>::Instance();
  for (int r = 0; r < map.rows(); ++r)
    for (int c = 0; c < map.cols(); ++c)
      if (Block* tile = map.Get(r, c)) {
        BlockData* data = records.PopData(EnumData::Block);
        data->Init(board, {c, r});
        tile->UpdateData(data);
      }
}

// A second call in a row changes nothing, because the map is then empty and curMap is null.
void BlockMgr::ClearBlockMap() {
  ClearTiles(_blockMap);
  if (curMap) ObjPool::Instance().PushItem(EnumsPrefab::Level + curLv, curMap);
  curMap = nullptr;
}

void BlockMgr::Restart() {
  int stored = DbMgr::Instance().CurLevel();
  if (!curMap || _blockMap.empty() || std::to_string(stored) != curLv) {
    ClearBlockMap();
    GenBlockMap();
    return;
  }
  // The same level again (a restart after a fall): its board is rebuilt where it stands.
  ResetTilesInPlace(_blockMap);
  LoadLevelBoard(_board, stored, _blockMap.rows(), _blockMap.cols());
  AttachRecords(_blockMap, _board);
  ArrangeBlockMap();
}

namespace {
void (*g_levelChange)() = nullptr;
}  // namespace

void BlockMgr::Next() {
  auto& db = DbMgr::Instance();
  int stored = db.CurLevel();
  if (stored >= LevelConfig::GetMaxLv()) return;
  int next = BoardLevel() + 1;
  // The database holds the level reached first (a paid reward has written it already, with the
  // leaderboard row); the preference follows, and start-up brings it up to the database's after
  // a kill in between. One transaction (none after a paid reward) and one preference save.
  db.ReachLevel(next);
  SimpleStorage::Instance().SetString(prefName::curLevel, std::to_string(next));
  if (g_levelChange) g_levelChange();
}

void BlockMgr::SetLevelChangeAction(void (*action)()) { g_levelChange = action; }

float BlockMgr::GetMatrixLen(bool isCol) {
  auto& inf = InfiniteChanllenge::Instance();
  if (inf.isInInfinite) return static_cast<float>(isCol ? inf.width : inf.height);
  if (curLv.empty()) curLv = "1";
  return LevelConfig::GetMatrixLen(BoardLevel(), isCol);
}

// curLv is only ever written from a level number (GenBlockMap, or "1" before the first board),
// so its text always reads back as one.
int BlockMgr::BoardLevel() const { return curLv.empty() ? 0 : std::stoi(curLv); }

float BlockMgr::GetMatrixLen(int lv, bool isCol) { return LevelConfig::GetMatrixLen(lv, isCol); }

BlockMap& BlockMgr::GetBlockMap() {
  auto& inf = InfiniteChanllenge::Instance();
  return inf.isInInfinite ? inf.GetBlockMap() : _blockMap;
}

BoardModel& BlockMgr::Board() {
  auto& inf = InfiniteChanllenge::Instance();
  return inf.isInInfinite ? inf.GetBoard() : _board;
}

Block* BlockMgr::GetBlock(int row, int col) { return GetBlockMap().Get(row, col); }

BlockData* BlockMgr::GetBlockData(int row, int col) {
  Block* b = GetBlock(row, col);
  return b ? b->GetData() : nullptr;
}

// Clamps an index to the board: with 5 columns, 7 becomes 4 and -2 becomes 0. The inner max keeps
// the upper bound at 0 or more, since std::clamp requires that it not lie below the lower one.
int BlockMgr::GetNumInRange(int num, bool isCol) {
  int hi = static_cast<int>(GetMatrixLen(isCol)) - 1;
  return std::clamp(num, 0, std::max(hi, 0));
}

// Zero on the board and one tile length beyond its edge, however far out the index is: column -1
// and column -3 both give -size * scale.
eng::Vec3 BlockMgr::GetOffset(int row, int col) {
  float a = size * scale;
  int rows = static_cast<int>(GetMatrixLen(false)), cols = static_cast<int>(GetMatrixLen(true));
  float x = col < 0 ? -a : (col >= cols ? a : 0);
  float z = row < 0 ? -a : (row >= rows ? a : 0);
  return {x, 0, z};
}

// An index off the board yields a point one tile outside the nearest edge tile, so a caller can
// aim at a spot where no tile exists. If the clamped cell has no tile, the offset is added to the
// origin.
eng::Vec3 BlockMgr::GetBlockPos(int row, int col) {
  Block* b = GetBlock(GetNumInRange(row, false), GetNumInRange(col, true));
  eng::Vec3 base = b ? b->GetTransform()->position() : eng::Vec3{};
  return base + GetOffset(row, col);
}

float BlockMgr::getBlockX(int col) {
  Block* b = GetBlock(0, GetNumInRange(col, true));
  return (b ? b->GetTransform()->position().x : 0) + GetOffset(0, col).x;
}

// The board lies flat, so a row's coordinate is the z of its tile in column 0.
float BlockMgr::getBlockY(int row) {
  Block* b = GetBlock(GetNumInRange(row, false), 0);
  return (b ? b->GetTransform()->position().z : 0) + GetOffset(row, 0).z;
}

// Returns [r0, c0, r1, c1) with the ends excluded, cut to the board. On a 10 by 10 board, cell (0,
// 4) gives {0, 3, 2, 6}. The extra ring applies only in the endless challenge with isShowBomb on,
// turning 3 by 3 into 5 by 5.
std::array<int, 4> BlockMgr::GetSurroundIndex(int row, int col, bool extend) {
  int e = (InfiniteChanllenge::Instance().isInInfinite && extend && isShowBomb) ? 1 : 0;
  // The board's size as the level table gives it, answered also while no board is built.
  int rows = static_cast<int>(GetMatrixLen(false)), cols = static_cast<int>(GetMatrixLen(true));
  return {std::max(row - 1 - e, 0), std::max(col - 1 - e, 0), std::min(row + 2 + e, rows), std::min(col + 2 + e, cols)};
}

void BlockMgr::updateCertainBlock(int row, int col) {
  if (Block* b = GetBlock(row, col)) b->UpdateOutlook(Board().Bombs({col, row}));
}

void BlockMgr::UpdateSurroundBlocks(int row, int col) {
  auto [r0, c0, r1, c1] = GetSurroundIndex(row, col, true);
  auto& map = GetBlockMap();
  // Bomb markers can only be on where the last reveal put them: clear those, then reveal the
  // neighbourhood of this step. Nothing else on the board changes.
  auto [p0, q0, p1, q1] = _shown;
  // Before the first reveal _shown is an empty range and the loop does not run. A range left over
  // from a larger board does no harm, as Get returns nullptr outside the map.
  for (int r = p0; r < p1; ++r)
    for (int c = q0; c < q1; ++c) {
      // Tiles in both ranges are left to the second loop, which settles each of them either way.
      bool inside = r >= r0 && r < r1 && c >= c0 && c < c1;
      if (Block* tile = map.Get(r, c); tile && !inside) tile->ClearBombShow();
    }
  for (int r = r0; r < r1; ++r)
    for (int c = c0; c < c1; ++c) {
      Block* tile = map.Get(r, c);
      if (!tile) continue;
      // The centre tile and flagged tiles never show a marker, and their bomb count is not
      // refreshed here.
      if ((r == row && c == col) || tile->IsFlag()) {
        tile->ClearBombShow();
        continue;
      }
      updateCertainBlock(r, c);
      if (isShowBomb)
        tile->ShowBomb();
      else
        tile->ClearBombShow();
    }
  _shown = {r0, c0, r1, c1};
}

}  // namespace Varnok

namespace Varnok {

void BlockMgr::IsShowFlag(bool isShow) {
  BoardPlayer* player = BoardPlayer::Instance();
  Cell p = player ? player->PlayerCell() : Cell{0, -1};  // without a character, a row before the board
  auto [r0, c0, r1, c1] = GetSurroundIndex(p.row, p.col, false);
  for (int r = r0; r < r1; ++r)
    for (int c = c0; c < c1; ++c)
      if (Block* b = GetBlock(r, c)) {
        if (isShow)
          b->ShowCanFlag();
        else
          b->CancelCanFlag();
      }
}

}  // namespace Varnok
