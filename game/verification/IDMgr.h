// Checks of the real-name form: an 18-character resident identity number (17 digits, then a check
// character computed with ISO 7064 MOD 11-2; characters 7 to 10 are the birth year) and a full
// name of Chinese characters. Only the birth year decides adult or minor: a player is 18 from
// the first day of the 18th calendar year after the year of birth.
//
// One identity number is reserved for one name; both are settings of the built-in file
// "Json/Verify" ("reservedId", "reservedName"), as is "showAtStart", which makes the loading
// screen open the verification screen for players not yet verified or verified as minors.
// Nothing typed into the form passes through a log line from here.
#pragma once
#include <array>
#include <string>

namespace Varnok {

class IDMgr {
 public:
  // Results of CheckValid.
  static constexpr int kAdult = 0, kWrongId = 1, kWrongName = 2, kMinor = 3;

  static constexpr std::array<int, 17> weight = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
  static constexpr std::array<char, 11> validate = {'1', '0', 'X', '9', '8', '7', '6', '5', '4', '3', '2'};

  struct Settings {
    std::string reservedId, reservedName;
    bool showAtStart = false;
  };
  // The settings of "Json/Verify", read on first use; empty values (with one log line) when the
  // file is missing.
  static const Settings& settings();
  // Turns the verification screen at start on or off for this run (the runner's --verify).
  static void SetShowAtStart(bool show);

  // The verdict on a number and a name, in the order: the reserved number with another name,
  // the number's form, its check character, the name, the age in the local clock's year.
  static int CheckValid(const std::string& id18, const std::string& name);
  // The same against a given current year and settings.
  static int CheckValid(const std::string& id18, const std::string& name, int currentYear, const Settings& s);
  // Exactly 18 characters: 17 digits and then a digit, "X" or "x".
  static bool IsIDValid(const std::string& id18);
  // The check character of the first 17 digits; '\0' when they are not 17 digits.
  static char GetValidateCode(const std::string& id17);
  // Not empty, and every character in U+4E00 … U+9FBB (valid UTF-8 throughout).
  static bool IsNameValidate(const std::string& str);
};

}  // namespace Varnok
