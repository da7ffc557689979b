// The level in progress, kept in the database table Run (one row) so that a closed or killed game
// starts again where the player was: which board (a level, or the endless challenge with its seed
// and the day it was played), every tile's state, the character's cell and flags left, the
// show-bombs power-up still running, the HUD's play time, and how the attempt ended if it did.
//
// The game writes it after every step and every planted flag, and at the moment of a death or an
// arrival, each time in one durable step: a kill keeps the previous row or the new one, never a
// mix. A write the file cannot take changes nothing, and "SaveFailed" tells the player (once for a
// run of failed writes, not at every step). The row is removed when the attempt is over (home,
// restart, skip, the next level); a won level's reward removes it in the reward's own transaction,
// so that the reward is paid once.
//
// RunStore parses the row once, at the boundary, into a whole and consistent run or nothing.
// Whether a readable row still fits the content (the level table, the endless generator) is the
// resuming code's check.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Varnok {

// How the attempt stands. A death and an arrival are final: the next start shows their summary.
enum class RunOutcome { playing = 0, dead = 1, arrived = 2 };

// One tile's state beyond its kind, as bits.
namespace TileState {
constexpr int walked = 1;   // sunk under the character's steps
constexpr int flagged = 2;  // a flag planted on it
constexpr int shown = 4;    // its bomb count is shown
constexpr int death = 8;    // an endless run died there and was continued
}  // namespace TileState

// A cell as the stored run names it: column and row (row -1 the start line, the row count the
// goal line). The board's own Cell lies above this layer; the resuming code converts.
struct StoredCell {
  int col = 0, row = 0;
  bool operator==(const StoredCell&) const = default;
};

struct StoredRun {
  bool endless = false;
  int level = 0;       // the level played (also kept for an endless run: the level behind it)
  uint32_t seed = 0;   // the endless board's layout seed
  int day = 0;         // the midnight stamp of the day the run was played
  RunOutcome outcome = RunOutcome::playing;

  int rows = 0, cols = 0;
  // One character per tile, row by row from row 0: '.' blank, '*' bomb, '#' obstacle. Kept to
  // tell a board whose content changed since (the run is then dropped).
  std::string layout;
  // One TileState bit set per tile, in the layout's order.
  std::vector<uint8_t> tiles;

  StoredCell role{0, -1};
  int flagsLeft = 0;
  int bombRunsLeft = 0;  // seconds of the show-bombs countdown still to run; 0 when not showing
  int playSeconds = 0;   // the HUD's play time so far
  // The victory summary has counted the level's pass for the missions: shown again after a kill,
  // it counts nothing.
  bool passCounted = false;

  int TileAt(int row, int col) const;
  bool operator==(const StoredRun&) const = default;
};

class RunStore {
 public:
  static constexpr const char* table = "Run";

  // Makes the table when it does not exist (start-up, in its transaction); a table of another
  // build's columns is made afresh (the run in it is dropped, with one log line).
  static void CreateTable();
  // Keeps `run` as the level in progress, in one durable step. False when the database could not
  // take it (or none is open): the row stays as it was.
  static bool Save(const StoredRun& run);
  // The stored run; nothing when there is none, no database, or the row cannot be read (then
  // `unreadable` is set: the caller drops it).
  static std::optional<StoredRun> Load(bool* unreadable = nullptr);
  // Removes the stored run (nothing when there is none). Inside an open transaction it is part of
  // it; otherwise one durable step of its own.
  static void Clear();
  // The day's rollover: an endless run of an earlier day than `today` is dropped.
  static void DropEndlessBefore(int today);

  // The row's text form and back, for the table's state column; nothing from text that is not
  // a whole, consistent run.
  static std::string Encode(const StoredRun& run);
  static std::optional<StoredRun> Decode(const std::string& text);
};

}  // namespace Varnok
