// The level in progress across a closed game. While a level or the endless challenge is played,
// what the player has done on it is kept in the database (RunStore): after every step and every
// planted flag, and at the moment of a death or an arrival, which are final. At the next start
// the home screen offers to go on ("继续第 N 关"), and its start tap puts the board, the character,
// the flags and the HUD's running values back as they were; an attempt that had ended shows its
// summary instead (a death never comes back alive, an arrival is paid once).
//
// The stored run belongs to one attempt: going home, restarting, skipping and the next level end
// it, and so does the endless challenge's rollover at midnight. A stored run that no longer fits
// the content (the level table or the endless board's generator changed) is dropped with one log
// line.
//
// What an outcome counts for the day's missions is kept with the outcome: a death, a planted flag,
// a passed level, an endless run continued after its death or won are each counted in the same
// durable step that keeps (or ends) the run they happened on. A kill keeps both or neither, so
// that the same death or flag played again after a restart is never counted twice.
//
// Capture and restore read and write the board model and the character; the tiles on screen are
// brought to the model as the game brings them after a step.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/World.h"
#include "game/board/Cell.h"
#include "game/persistence/StoredRun.h"

namespace Varnok {

class BoardModel;
class EventMgr;

class ResumeMgr {
 public:
  static ResumeMgr& Instance() { return eng::World::Current().Single<ResumeMgr>(); }
  // The board's outcomes as they are told: a death and a planted flag are counted for the
  // missions and kept with the run, in one durable step.
  static void Listen(EventMgr& bus);

  // The start, once the level's board is built: the stored run read and kept as pending when it
  // still fits the content and, for the endless challenge, today.
  void LoadPending();
  const std::optional<StoredRun>& pending() const { return _pending; }
  // The start prompt for the pending run ("继续第 N 关", "继续无尽挑战"); empty without one.
  std::string Prompt() const;
  // Puts the pending run back on the board and starts play on it (the HUD opens; an ended
  // attempt's summary opens over it). False, with nothing changed, when none is pending.
  bool Resume();

  // The HUD's running values of the run being put back, for the HUD to take as it opens.
  struct Hud {
    int playSeconds = 0, bombRunsLeft = 0;
  };
  std::optional<Hud> TakeHud() { return std::exchange(_hud, std::nullopt); }

  // The HUD's running values as they stand (its play time and show-bombs countdown), kept with
  // the run.
  void TellHud(int playSeconds, int bombRunsLeft) { _hudNow = {playSeconds, bombRunsLeft}; }
  // Called every frame by the HUD, after TellHud: once the character has finished a step,
  // planted a flag, died, arrived, or the show-bombs power-up started, the attempt is kept as it
  // stands (one durable step); an attempt back at its start (a restart, a new level, a new
  // endless board) keeps nothing.
  void Watch();
  // Runs `change` (an outcome's counts, and what it changes on the board) and keeps the attempt
  // as it then stands, in one durable step. When the file cannot take it nothing is kept, and the
  // missions are read back from the database (the count was not kept either).
  void CountAndKeep(const std::function<void()>& change);
  // The same for an outcome that ends the attempt (a won endless run counted as the summary
  // closes): the count and the kept run's removal are one durable step.
  void CountAndEnd(const std::function<void()>& count);
  // The attempt is over (the player went home): nothing is kept any more.
  void Clear();
  // The victory summary's count of a passed level (mission3), kept in one durable step with the
  // stored run's mark of it, so that the summary shown again after a kill counts it once.
  void CountPass();

  // Whether `run` still fits the board the content makes for it (`board`, laid out but not
  // played); the reason when it does not.
  static bool Fits(const StoredRun& run, const BoardModel& board, std::string& why);

 private:
  // What changes when the player does something worth keeping.
  struct Mark {
    bool endless = false;
    uint32_t board = 0;  // the level, or the endless board's seed
    Cell role;
    bool alive = true;
    int flags = 0;  // flags left
    int walked = 0, flagged = 0;  // tiles walked on and flagged: a rebuilt board has none
    bool bombsShown = false;
    bool operator==(const Mark&) const = default;
  };
  Mark Now() const;
  StoredRun Capture(int playSeconds, int bombRunsLeft);
  // Keeps the attempt as it stands when it changed since it was last kept.
  void Keep();
  // Runs `change` in one durable step. False when the file could not take it: nothing of it is
  // kept and the missions are read back. Without a database `change` runs alone (true).
  static bool InOneStep(const std::function<void()>& change);
  // The character's cell for the kept run: mid-step, the cell the step left (the step is kept
  // once it is over).
  Cell StandingCell() const;
  void Restore(const StoredRun& run);

  std::optional<StoredRun> _pending;
  std::optional<Mark> _kept;  // the attempt as last kept
  // The endless board in play (by its seed): the day it was first kept on, and its death marks.
  std::optional<uint32_t> _endlessSeed;
  int _day = 0;
  std::vector<Cell> _deaths;
  std::optional<Hud> _hud;
  Hud _hudNow;  // the HUD's running values as it last told them
  std::optional<Cell> _standing;  // where the character last stood still
  bool _passCounted = false;  // the ended attempt's pass is counted (kept with the run)
};

}  // namespace Varnok
