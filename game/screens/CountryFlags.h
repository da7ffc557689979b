// The 218 country and region flags a player can pick: sprites "flag (1)" … "flag (218)" (one
// sheet painted by tools/flags from the table) and their names from the built-in table
// "Json/Flags", read on first use. The leaderboard's robots use 218 (Chinese names), 1 (Korean),
// 151 and 190 (English) and 217 (Japanese); 218 is also the player's first flag.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Varnok {

struct CountryFlag {
  int n = 0;
  std::string zh, en;  // the country's or region's name in Chinese and in English
};

class CountryFlags {
 public:
  static constexpr int kCount = 218;
  // "flag (N)".
  static std::string SpriteName(int n);
  // N of "flag (N)", quoted or not; none for anything else or N outside 1 … 218.
  static std::optional<int> NumberOf(std::string_view spriteName);
  // Flag N's entry, or null (with one log line) when the table has none.
  static const CountryFlag* Find(int n);
  static const std::vector<CountryFlag>& All();
};

}  // namespace Varnok
