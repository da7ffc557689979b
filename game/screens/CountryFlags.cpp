/*
 * Maps flag numbers to sprite names and back, and looks up country names in a table parsed once
 * per world. Find and All both go through Loaded, which fills the table on first use and keeps it
 * for later calls.
 */
#include "game/screens/CountryFlags.h"

#include <charconv>

#include <nlohmann/json.hpp>

#include "engine/assets/AssetCatalogue.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace Varnok {

namespace {
struct FlagSlot {
  bool loaded = false;
  std::vector<CountryFlag> flags;  // index N - 1 holds flag N
};

FlagSlot& Loaded() {
  auto& slot = eng::World::Current().Single<FlagSlot>();
  if (slot.loaded) return slot;
  // Set before the read, so a missing or malformed table is not tried again: later calls get
  // whatever rows were stored by then.
  slot.loaded = true;
  auto text = eng::World::Current().resources().LoadText("Json/Flags");
  if (!text) {
    eng::Log("no flag table at Json/Flags");
    return slot;
  }
  try {
    for (const auto& row : nlohmann::json::parse(*text)) {
      int n = row.at("n").get<int>();
      if (n < 1 || n > CountryFlags::kCount) throw std::runtime_error("flag number " + std::to_string(n) + " out of range");
      // Rows may come in any order. If flag 5 comes first, the vector grows to five entries and
      // the four before it keep n = 0 until their own rows arrive.
      if (slot.flags.size() < static_cast<size_t>(n)) slot.flags.resize(static_cast<size_t>(n));
      slot.flags[static_cast<size_t>(n - 1)] = {n, row.at("zh").get<std::string>(), row.at("en").get<std::string>()};
    }
  } catch (const std::exception& e) {
    throw std::runtime_error(std::string("Json/Flags: ") + e.what());
  }
  return slot;
}
}  // namespace

std::string CountryFlags::SpriteName(int n) { return "flag (" + std::to_string(n) + ")"; }

std::optional<int> CountryFlags::NumberOf(std::string_view s) {
  if (s.size() >= 2 && s.front() == '\'' && s.back() == '\'') s = s.substr(1, s.size() - 2);
  constexpr std::string_view kHead = "flag (";
  // The 2 stands for at least one digit and the closing bracket: the shortest match, "flag (7)",
  // has 6 + 2 characters.
  if (s.size() < kHead.size() + 2 || s.substr(0, kHead.size()) != kHead || s.back() != ')') return std::nullopt;
  std::string_view digits = s.substr(kHead.size(), s.size() - kHead.size() - 1);
  int n = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  // The digits must be used up entirely, so "flag (12)" gives 12 while "flag (1x)" gives none.
  if (ec != std::errc() || end != digits.data() + digits.size() || n < 1 || n > kCount) return std::nullopt;
  return n;
}

const CountryFlag* CountryFlags::Find(int n) {
  const auto& flags = Loaded().flags;
  // The comparison with n rejects a gap in the table, whose entry still holds 0.
  if (n >= 1 && static_cast<size_t>(n) <= flags.size() && flags[static_cast<size_t>(n - 1)].n == n)
    return &flags[static_cast<size_t>(n - 1)];
  eng::Log("未找到Key:", SpriteName(n));
  return nullptr;
}

const std::vector<CountryFlag>& CountryFlags::All() { return Loaded().flags; }

}  // namespace Varnok
