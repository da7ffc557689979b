// Stored numbers the game cannot use as they stand, mended once at start-up: a file edited by
// hand or written by another build must neither hand out a thousand free spins nor show a
// negative purse, and an unreadable gold must not stop every later reward.
//
// Each mended value is logged once, with what was stored (the old value is kept in that line),
// and written back, so the next start has nothing to say. The ranges: gold a whole number of 0
// to 2^31 - 1 (anything else that is no whole number becomes 0); mission progress the same;
// spins left 0 to the daily three; fragments and the day counters at least 0.
#pragma once

namespace Varnok {

class StoredValues {
 public:
  // Called at start-up once the tables and the player's row exist.
  static void Repair();
};

}  // namespace Varnok
