#include "game/outfits/ResumeMgr.h"

#include <algorithm>
#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/core/Value.h"
#include "game/board/Block.h"
#include "game/board/BlockMgr.h"
#include "game/board/BoardModel.h"
#include "game/board/InfiniteChanllenge.h"
#include "game/characters/CameraMgr.h"
#include "game/characters/Role.h"
#include "game/characters/RoleMgr.h"
#include "game/core/EventMgr.h"
#include "game/core/UIMgr.h"
#include "game/outfits/PreviewUI.h"
#include "game/persistence/DbMgr.h"
#include "game/persistence/Ledger.h"
#include "game/persistence/SqliteHelper.h"
#include "game/persistence/TimeMgr.h"
#include "game/progression/MissionMgr.h"

namespace Varnok {

namespace {

char KindChar(EnumBlockType kind) {
  switch (kind) {
    case EnumBlockType::bomb:
      return '*';
    case EnumBlockType::obstacle:
      return '#';
    default:
      return '.';
  }
}

std::string LayoutOf(const BoardModel& board) {
  std::string layout;
  layout.reserve(static_cast<size_t>(board.rows()) * static_cast<size_t>(board.cols()));
  for (int r = 0; r < board.rows(); ++r)
    for (int c = 0; c < board.cols(); ++c) layout += KindChar(board.At({c, r})->kind);
  return layout;
}

// The level whose board is built: during the level change, after the next level is reached, the
// board on show is still the won one.
int BoardLevel() {
  int level = BlockMgr::Instance().BoardLevel();
  return level > 0 ? level : DbMgr::Instance().CurLevel();
}

}  // namespace

bool ResumeMgr::Fits(const StoredRun& run, const BoardModel& board, std::string& why) {
  if (run.rows != board.rows() || run.cols != board.cols()) {
    why = "its board is " + std::to_string(run.rows) + " x " + std::to_string(run.cols) + ", the content's " +
          std::to_string(board.rows()) + " x " + std::to_string(board.cols());
    return false;
  }
  if (run.layout != LayoutOf(board)) {
    why = "its board's tiles differ from the content's";
    return false;
  }
  Cell role{run.role.col, run.role.row};
  if (board.IsObstacle(role)) {
    why = "the character stands on a rock";
    return false;
  }
  for (int r = 0; r < run.rows; ++r)
    for (int c = 0; c < run.cols; ++c)
      if (run.TileAt(r, c) != 0 && board.IsObstacle({c, r})) {
        why = "a rock is marked as walked or flagged";
        return false;
      }
  // An ended attempt must have ended where it says: a death on an unflagged bomb, an arrival on
  // the goal line.
  bool bombed = board.IsBomb(role) && !(run.TileAt(role.row, role.col) & TileState::flagged);
  if (run.outcome == RunOutcome::dead && !bombed) {
    why = "its death is not on a bomb";
    return false;
  }
  if (run.outcome == RunOutcome::arrived && role.row != run.rows) {
    why = "its arrival is not on the goal line";
    return false;
  }
  if (run.outcome == RunOutcome::playing && (bombed || role.row == run.rows)) {
    why = "it goes on where the attempt ended";
    return false;
  }
  return true;
}

void ResumeMgr::LoadPending() {
  _pending.reset();
  bool unreadable = false;
  std::optional<StoredRun> run = RunStore::Load(&unreadable);
  if (unreadable) {
    eng::Log("the level in progress kept from the last run cannot be read; dropped");
    RunStore::Clear();
    return;
  }
  if (!run) return;
  std::string why;
  bool fits = false;
  if (run->endless) {
    // The endless challenge is the day's: a run of another day went with its rollover.
    if (run->day != TimeMgr::GetCurStamp(true)) {
      RunStore::Clear();
      return;
    }
    auto& endless = InfiniteChanllenge::Instance();
    endless.LayOut(run->seed);
    fits = Fits(*run, endless.GetBoard(), why);
  } else if (run->level != DbMgr::Instance().CurLevel()) {
    // An attempt of an earlier level (stopped between a skip and the next board): it is over.
    RunStore::Clear();
    return;
  } else {
    fits = Fits(*run, BlockMgr::Instance().Board(), why);
  }
  if (!fits) {
    eng::Log("the level in progress kept from the last run no longer fits the game's content (", why, "); dropped");
    RunStore::Clear();
    return;
  }
  _pending = std::move(run);
}

std::string ResumeMgr::Prompt() const {
  if (!_pending) return "";
  if (_pending->endless) return "继续无尽挑战";
  return "继续第 " + std::to_string(_pending->level) + " 关";
}

ResumeMgr::Mark ResumeMgr::Now() const {
  auto& endless = InfiniteChanllenge::Instance();
  auto& blocks = BlockMgr::Instance();
  Mark m;
  m.endless = endless.isInInfinite;
  m.board = m.endless ? endless.seed() : static_cast<uint32_t>(BoardLevel());
  if (Role* role = RoleMgr::Instance().GetMyRole()) {
    m.role = StandingCell();
    m.alive = role->isLive;
    m.flags = role->GetTools();
  }
  const BoardModel& board = blocks.Board();
  for (int r = 0; r < board.rows(); ++r)
    for (int c = 0; c < board.cols(); ++c) {
      m.walked += board.IsWalked({c, r});
      m.flagged += board.IsFlagged({c, r});
    }
  m.bombsShown = blocks.isShowBomb;
  return m;
}

StoredRun ResumeMgr::Capture(int playSeconds, int bombRunsLeft) {
  auto& endless = InfiniteChanllenge::Instance();
  auto& blocks = BlockMgr::Instance();
  const BoardModel& board = blocks.Board();
  StoredRun run;
  run.endless = endless.isInInfinite;
  run.level = BoardLevel();
  run.seed = run.endless ? endless.seed() : 0;
  run.day = run.endless ? _day : TimeMgr::GetCurStamp(true);
  run.rows = board.rows();
  run.cols = board.cols();
  run.layout = LayoutOf(board);
  run.tiles.assign(run.layout.size(), 0);
  for (int r = 0; r < run.rows; ++r)
    for (int c = 0; c < run.cols; ++c) {
      Cell cell{c, r};
      int state = 0;
      if (board.IsWalked(cell)) state |= TileState::walked;
      if (board.IsFlagged(cell)) state |= TileState::flagged;
      if (Block* b = blocks.GetBlock(cell); b && b->ShownNumber() >= 0) state |= TileState::shown;
      if (run.endless && std::find(_deaths.begin(), _deaths.end(), cell) != _deaths.end()) state |= TileState::death;
      run.tiles[static_cast<size_t>(r) * static_cast<size_t>(run.cols) + static_cast<size_t>(c)] = static_cast<uint8_t>(state);
    }
  if (Role* role = RoleMgr::Instance().GetMyRole()) {
    Cell at = StandingCell();
    run.role = {at.col, at.row};
    run.flagsLeft = role->GetTools();
    if (!role->isLive) run.outcome = at.row >= run.rows ? RunOutcome::arrived : RunOutcome::dead;
  }
  run.bombRunsLeft = bombRunsLeft;
  run.playSeconds = playSeconds;
  run.passCounted = _passCounted;
  return run;
}

Cell ResumeMgr::StandingCell() const {
  Role* role = RoleMgr::Instance().GetMyRole();
  if (!role) return {};
  // The position changes as a step begins.
  return role->isAnim && _standing ? *_standing : role->pos;
}

void ResumeMgr::Listen(EventMgr& bus) {
  constexpr const char* kCaller = "ResumeMgr";
  bus.AddStandingListener(EventDefines::RoleDied, kCaller, [](const eng::Params& told) {
    Instance().CountAndKeep([&told] { MissionMgr::Instance().CountDeath(told); });
  });
  bus.AddStandingListener(EventDefines::FlagPlanted, kCaller, [](const eng::Params& told) {
    Instance().CountAndKeep([&told] { MissionMgr::Instance().CountFlag(told); });
  });
}

void ResumeMgr::Watch() {
  Role* role = RoleMgr::Instance().GetMyRole();
  // A step is kept once it is over.
  if (!role || role->isAnim) return;
  _standing = role->pos;
  Keep();
}

bool ResumeMgr::InOneStep(const std::function<void()>& change) {
  // Without a database nothing is kept at all, and the kept run's save says so once.
  SqliteHelper* h = SqliteHelper::Instance();
  if (!h || !h->IsOpen()) {
    change();
    return true;
  }
  Payment step;
  change();
  if (step.Commit()) return true;
  MissionMgr::Instance().ReloadMissions();  // the counts were not kept either
  return false;
}

void ResumeMgr::CountAndKeep(const std::function<void()>& change) {
  InOneStep([&] {
    change();
    Keep();
  });
}

void ResumeMgr::CountAndEnd(const std::function<void()>& count) {
  InOneStep([&] {
    count();
    Clear();
  });
}

void ResumeMgr::Keep() {
  Mark now = Now();
  if (_kept && *_kept == now) return;
  if (now.endless) {
    if (_endlessSeed != now.board) {
      // A new endless board: a run of its own, of today.
      _endlessSeed = now.board;
      _day = TimeMgr::GetCurStamp(true);
      _deaths.clear();
    } else if (_kept && _kept->endless && _kept->board == now.board && !_kept->alive && now.alive) {
      _deaths.push_back(_kept->role);  // continued after a death: the tile stays marked
    }
  }
  _kept = now;
  if (now.alive) _passCounted = false;  // an attempt under way has passed nothing yet
  StoredRun run = Capture(_hudNow.playSeconds, _hudNow.bombRunsLeft);
  bool untouched = run.outcome == RunOutcome::playing && run.role == StoredCell{run.cols / 2, -1} &&
                   run.bombRunsLeft == 0 &&
                   std::none_of(run.tiles.begin(), run.tiles.end(), [](uint8_t t) {
                     return (t & (TileState::walked | TileState::flagged | TileState::death)) != 0;
                   });
  // An attempt back at its start has nothing to go on with: whatever was kept is over.
  if (untouched)
    RunStore::Clear();
  else
    RunStore::Save(run);
}

void ResumeMgr::Clear() {
  _pending.reset();
  _kept.reset();
  _passCounted = false;
  RunStore::Clear();
}

void ResumeMgr::CountPass() {
  if (_passCounted) return;
  _passCounted = InOneStep([] {
    MissionMgr::Instance().PushMissionProgress(missionIndex::mission3, 1);
    // The kept run's mark joins the count's step; without a kept run there is nothing to show
    // again.
    std::optional<StoredRun> kept = RunStore::Load();
    if (kept) {
      kept->passCounted = true;
      RunStore::Save(*kept);
    }
  });
}

void ResumeMgr::Restore(const StoredRun& run) {
  _passCounted = run.passCounted;
  auto& blocks = BlockMgr::Instance();
  if (run.endless) {
    // The endless board comes back from its seed; its deaths and day with it.
    blocks.ClearBlockMap();
    InfiniteChanllenge::Instance().GenBlockMap(run.seed);
    _endlessSeed = run.seed;
    _day = run.day;
    _deaths.clear();
  }
  // Walked tiles first (a sunk tile shows no digit), then flags, then the digits shown.
  for (int r = 0; r < run.rows; ++r)
    for (int c = 0; c < run.cols; ++c) {
      int state = run.TileAt(r, c);
      Block* b = blocks.GetBlock(r, c);
      if (!b || state == 0) continue;
      if (state & TileState::walked) b->Sink(true);
      if (state & TileState::death) {
        b->MarkDeath();
        _deaths.push_back({c, r});
      }
      if (state & TileState::flagged) b->ShowPlantedFlag();
    }
  for (int r = 0; r < run.rows; ++r)
    for (int c = 0; c < run.cols; ++c)
      if (run.TileAt(r, c) & TileState::shown) blocks.updateCertainBlock(r, c);

  auto& roles = RoleMgr::Instance();
  Role* role = roles.GetMyRole();
  if (!role) return;
  // The character where it stood, with the flags it had left, facing up the board.
  roles.InitRoleParams(role, roles.wrapperNode(), {run.role.col, run.role.row});
  role->SetTools(run.flagsLeft);
}

bool ResumeMgr::Resume() {
  if (!_pending) return false;
  StoredRun run = std::move(*_pending);
  _pending.reset();
  Restore(run);
  Role* role = RoleMgr::Instance().GetMyRole();
  auto& ui = UIMgr::Instance();
  // The HUD takes its running values back as it opens (TakeHud).
  _hud = Hud{run.playSeconds, run.bombRunsLeft};
  ui.Open(EnumsUI::MainUI);
  _hud.reset();
  // The numbers around the character, as the end of its last step showed them.
  if (role && run.outcome != RunOutcome::arrived) BlockMgr::Instance().UpdateSurroundBlocks(role->pos);
  if (auto* home = ui.GetUI<PreviewUI>(EnumsUI::PreviewUI)) home->CloseSelf();
  // What was put back is what is kept: nothing to write until the player does something.
  if (role && run.outcome != RunOutcome::playing) role->isLive = false;
  _kept = Now();
  if (!role || run.outcome == RunOutcome::playing) return true;
  // An attempt that had ended: its last moment, then its summary.
  bool won = run.outcome == RunOutcome::arrived;
  if (won)
    role->PlayWin();
  else
    role->PlayDead();
  if (CameraMgr* cam = CameraMgr::Instance()) cam->TweenFollowRole(3.0f, 30.0f, nullptr);
  ui.Open<BaseUI>(EnumsUI::SummaryUI, {eng::Value(won), eng::Value(static_cast<eng::Object*>(role))});
  return true;
}

}  // namespace Varnok
