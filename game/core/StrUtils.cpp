/*
 * Loads a comma-separated word list into a per-world slot, masks those words in a text, and
 * measures text by decoding its UTF-8 bytes. The list must be loaded before masking, since
 * CheckSentiWord returns its input unchanged while the list is empty.
 */
#include "game/core/StrUtils.h"

#include "engine/assets/AssetCatalogue.h"
#include "engine/core/Log.h"
#include "engine/core/Utf8.h"
#include "engine/core/World.h"

namespace Varnok {

namespace {
struct SentiSlot {
  std::vector<std::string> words;
};

// UTF-16 code units of a code point.
int Units(char32_t cp) { return cp > 0xFFFF ? 2 : 1; }
}  // namespace

const std::vector<std::string>& StrUtils::_sentiWords() { return eng::World::Current().Single<SentiSlot>().words; }

void StrUtils::LoadSentiWords() {
  auto& words = eng::World::Current().Single<SentiSlot>().words;
  words.clear();
  auto text = eng::World::Current().resources().LoadText("Json/SentiWords");
  if (!text) {
    eng::Log("no forbidden-word list at Json/SentiWords");
    return;
  }
  size_t start = 0;
  while (start <= text->size()) {
    size_t comma = text->find(',', start);
    std::string w = text->substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    // Line breaks and spaces around entries are layout of the file, not part of a word.
    size_t b = w.find_first_not_of(" \t\r\n"), e = w.find_last_not_of(" \t\r\n");
    if (b != std::string::npos) words.push_back(w.substr(b, e - b + 1));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
}

std::string StrUtils::CheckSentiWord(const std::string& input) {
  std::string out = input;
  for (const auto& word : _sentiWords()) {
    if (word.empty()) continue;
    int units = 0;
    for (char32_t cp : eng::DecodeUtf8(word)) units += Units(cp);
    // The stars follow UTF-16 units, not bytes: a word of two common Chinese characters takes 6
    // bytes but gets 2 stars.
    const std::string stars(static_cast<size_t>(units), '*');
    // The search resumes behind the stars just written; otherwise a listed word "*" would match
    // its own mask forever.
    for (size_t at = out.find(word); at != std::string::npos; at = out.find(word, at + stars.size()))
      out.replace(at, word.size(), stars);
  }
  return out;
}

int StrUtils::GetTextLen(std::string_view text) {
  int n = 0;
  // Code points above U+FFFF are tested as 0, because cutting them to 16 bits could land in the
  // Chinese block; Units then counts them as 2.
  for (char32_t cp : eng::DecodeUtf8(text)) n += isChinese(static_cast<char16_t>(cp <= 0xFFFF ? cp : 0)) ? 2 : Units(cp);
  return n;
}

}  // namespace Varnok
