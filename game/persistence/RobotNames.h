// Names for the leaderboard's robot players, one generator per country. Each list is built on
// first use and never changes; every draw is uniform over the list's positions, so a name that
// stands in a list twice comes up twice as often. No name contains a single quote, so a name can
// be wrapped in quotes as an SQL text literal.
#pragma once
#include <string>
#include <vector>

namespace Varnok {

class Chinese {
 public:
  // A family name followed by one given-name character: always two characters.
  static std::string GetName(bool isMan);
  static const std::vector<std::string>& Xing();            // 442 family names, one character each
  static const std::vector<std::string>& _lastNameMan();    // 151 characters
  static const std::vector<std::string>& _lastNameWoMan();  // 151 characters
};

class English {
 public:
  static std::string GetName();
  static const std::vector<std::string>& names();  // 500 distinct given names
};

class Korea {
 public:
  static std::string GetName();
  static const std::vector<std::string>& names();  // 74 entries, 32 distinct names
};

class Japan {
 public:
  static std::string GetName();
  static const std::vector<std::string>& names();  // 80 distinct personal names
};

// The characters (code points) of a UTF-8 text, each as its own text.
std::vector<std::string> SplitUtf8(const std::string& text);
// An entry drawn uniformly from `list` with the world's random source.
const std::string& PickName(const std::vector<std::string>& list);

}  // namespace Varnok
