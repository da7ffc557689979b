/*
 * Turns an identity number and a name into one of four verdicts, using string checks, a checksum
 * and the current year. The two-argument CheckValid supplies the year and the settings to the full
 * form, which stops at the first check that fails. The settings are kept in the current World, so
 * its later checks use what the first read left there.
 */
#include "game/verification/IDMgr.h"

#include <algorithm>


#include <nlohmann/json.hpp>

#include "engine/assets/AssetCatalogue.h"
#include "engine/core/Log.h"
#include "engine/core/Utf8.h"
#include "engine/core/World.h"

namespace Varnok {

namespace {
struct SettingsSlot {
  bool loaded = false;
  IDMgr::Settings settings;
};
}  // namespace

const IDMgr::Settings& IDMgr::settings() {
  auto& slot = eng::World::Current().Single<SettingsSlot>();
  if (slot.loaded) return slot.settings;
  // Set before the file is read, so a missing file is looked up and logged once, not on every
  // call.
  slot.loaded = true;
  auto text = eng::World::Current().resources().LoadText("Json/Verify");
  if (!text) {
    eng::Log("no verification settings at Json/Verify");
    return slot.settings;
  }
  try {
    auto j = nlohmann::json::parse(*text);
    slot.settings.reservedId = j.value("reservedId", "");
    slot.settings.reservedName = j.value("reservedName", "");
    slot.settings.showAtStart = j.value("showAtStart", false);
  } catch (const nlohmann::json::exception& e) {
    throw std::runtime_error(std::string("Json/Verify: ") + e.what());
  }
  return slot.settings;
}

void IDMgr::SetShowAtStart(bool show) {
  // Loads the file first; otherwise the first later read would overwrite the value set here.
  settings();
  eng::World::Current().Single<SettingsSlot>().settings.showAtStart = show;
}

bool IDMgr::IsIDValid(const std::string& id18) {
  // Seventeen digits, then a digit or X (either case).
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  // The size is tested first, which keeps end() - 1 and back() valid for an empty string.
  return id18.size() == 18 && std::all_of(id18.begin(), id18.end() - 1, digit) &&
         (digit(id18.back()) || id18.back() == 'X' || id18.back() == 'x');
}

char IDMgr::GetValidateCode(const std::string& id17) {
  if (id17.size() < 17) return '\0';
  int sum = 0;
  for (size_t i = 0; i < 17; ++i) {
    if (id17[i] < '0' || id17[i] > '9') return '\0';
    sum += (id17[i] - '0') * weight[i];
  }
  // Sixteen zeros and a 1 give the sum 1 * 2 = 2, and validate[2] is 'X'.
  return validate[static_cast<size_t>(sum % 11)];
}

bool IDMgr::IsNameValidate(const std::string& str) {
  if (str.empty()) return false;
  size_t i = 0;
  char32_t cp;
  while (eng::NextCodepoint(str, i, cp))
    if (cp < 0x4E00 || cp > 0x9FBB) return false;  // a broken byte decodes to U+FFFD and fails too
  return true;
}

int IDMgr::CheckValid(const std::string& id18, const std::string& name) {
  return CheckValid(id18, name, eng::World::Current().clock().Now().year, settings());
}

int IDMgr::CheckValid(const std::string& id18, const std::string& name, int currentYear, const Settings& s) {
  // An empty reservedId turns this rule off. The reserved number with its own name still has to
  // pass the checks below.
  if (!s.reservedId.empty() && id18 == s.reservedId && name != s.reservedName) return kWrongId;
  if (!IsIDValid(id18)) return kWrongId;
  // The table holds only the capital X, so a typed small x is raised before the comparison.
  char check = id18[17] == 'x' ? 'X' : id18[17];
  if (GetValidateCode(id18.substr(0, 17)) != check) return kWrongId;
  if (!IsNameValidate(name)) return kWrongName;
  int born = std::stoi(id18.substr(6, 4));
  // In 2025 a birth year of 2007 gives 18, an adult; 2008 gives 17, a minor.
  return currentYear - born < 18 ? kMinor : kAdult;
}

}  // namespace Varnok
