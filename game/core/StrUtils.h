// Text rules of the player's name: the forbidden-word list, masking, and a length that counts
// a Chinese character twice. Lengths are counted in UTF-16 code units, as the name limit is.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace Varnok {

class StrUtils {
 public:
  // Reads "Json/SentiWords" of the built-in resources: words separated by commas, empty entries
  // left out. A missing file leaves the list empty (with one log line).
  static void LoadSentiWords();
  static const std::vector<std::string>& _sentiWords();
  // `input` with every occurrence of every forbidden word replaced by as many "*" as the word
  // has UTF-16 code units.
  static std::string CheckSentiWord(const std::string& input);
  // A code unit of the common Chinese block, U+4E00 to U+9FA5.
  static bool isChinese(char16_t c) { return c >= 0x4E00 && c <= 0x9FA5; }
  // UTF-16 code units, a Chinese character counting 2.
  static int GetTextLen(std::string_view text);
};

}  // namespace Varnok
