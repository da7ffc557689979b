/*
 * Turns enum values into their member names and looks up texts in a fixed table. The ToString
 * overloads each hold an array indexed by the enumerator's number and share one bounds-checked
 * helper, so the array order must follow the numbering in the header. Enums keeps its pairs in a
 * vector filled by the constructor and searched from the front.
 */
#include "game/core/Consts.h"

#include <array>

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace Varnok {

namespace {
template <size_t N>
std::string_view Name(const std::array<const char*, N>& names, int32_t v) {
  // Negative numbers are rejected before the cast to size_t. With N = 3, value 2 gives the third
  // name and 3 gives an empty view. The views point at string literals, so they stay valid after
  // the call.
  return (v >= 0 && static_cast<size_t>(v) < N) ? names[static_cast<size_t>(v)] : "";
}
}  // namespace

std::string_view ToString(EnumBlockType v) {
  static constexpr std::array<const char*, 3> n{"obstacle", "blank", "bomb"};
  return Name(n, static_cast<int32_t>(v));
}
std::string_view ToString(EnumDressPart v) {
  static constexpr std::array<const char*, 9> n{"skin", "face", "weapon", "weaponL", "weaponR",
                                                "neck", "head", "dress", "Charac"};
  return Name(n, static_cast<int32_t>(v));
}
std::string_view ToString(EnumPartDesc v) {
  static constexpr std::array<const char*, 9> n{"dil_pf", "dil_bq", "dil_sc", "weaponL", "weaponR",
                                                "dil_jb", "dil_tb", "dress", "Charac"};
  return Name(n, static_cast<int32_t>(v));
}
std::string_view ToString(EnumRoleData v) {
  static constexpr std::array<const char*, 10> n{"ID", "GOLD", "CHARAC", "SKIN", "FACE",
                                                 "WEAPONR", "NECK", "HEAD", "WEAPONL", "NAME"};
  return Name(n, static_cast<int32_t>(v));
}
std::string_view ToString(EnumUnlockType v) {
  static constexpr std::array<const char*, 6> n{"Default", "Vedio", "Gold", "Level", "Login", "Fragment"};
  return Name(n, static_cast<int32_t>(v));
}
std::string_view ToString(EnumDressState v) {
  static constexpr std::array<const char*, 2> n{"Lock", "Unlock"};
  return Name(n, static_cast<int32_t>(v));
}
std::string_view ToString(roleDir v) {
  static constexpr std::array<const char*, 4> n{"up", "right", "down", "left"};
  return Name(n, static_cast<int32_t>(v));
}
std::string_view ToString(AudioMode v) {
  static constexpr std::array<const char*, 2> n{"now", "loop"};
  return Name(n, static_cast<int32_t>(v));
}
std::string_view ToString(missionIndex v) {
  static constexpr std::array<const char*, 12> n{"mission0", "mission1", "mission2", "mission3",
                                                 "mission4", "mission5", "mission6", "mission7",
                                                 "mission8", "mission9", "mission10", "mission11"};
  return Name(n, static_cast<int32_t>(v));
}
std::string_view ToString(prefName v) {
  // A new enumerator without a matching entry here causes no compile error; its name just comes
  // back empty.
  static constexpr std::array<const char*, 11> n{"curLevel", "bgmVolume", "effectVolume", "vibrate",
                                                 "loginTime", "crossDay", "accumulateDay", "drawTimes",
                                                 "fragment1", "country", "verifyID"};
  return Name(n, static_cast<int32_t>(v));
}

Enums& Enums::Instance() { return eng::World::Current().Single<Enums>(); }

// Characters are reachable by number or by lower-case name: role1 and frog both give Frog. The
// slot keys give picture names that also appear in EnumPartDesc; weaponL has no entry, so asking
// for it yields nothing.
Enums::Enums()
    : entries_{{"role0", "Dog"},  {"dog", "Dog"},       {"role1", "Frog"},   {"frog", "Frog"},
               {"role2", "Monkey"}, {"monkey", "Monkey"}, {"skin", "dil_pf"},  {"face", "dil_bq"},
               {"weaponR", "dil_sc"}, {"neck", "dil_jb"}, {"head", "dil_tb"}} {}

std::optional<std::string> Enums::GetValue(std::string_view key) const {
  // The comparison is exact, case included: dog is found, Dog is not.
  for (auto& [k, v] : entries_)
    if (k == key) return v;
  eng::Log("未找到Key:", key);
  return std::nullopt;
}

}  // namespace Varnok
