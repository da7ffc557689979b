/*
 * Cuts UTF-8 text into characters and draws random entries from name lists.
 */
#include "game/persistence/RobotNames.h"

#include "engine/core/World.h"

namespace Varnok {

std::vector<std::string> SplitUtf8(const std::string& text) {
  std::vector<std::string> out;
  for (size_t i = 0; i < text.size();) {
    auto lead = static_cast<unsigned char>(text[i]);
    // The lead byte gives the length: 0xEC >> 4 is 0xE, so 3 bytes; a stray continuation byte
    // counts as 1.
    size_t len = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
    out.push_back(text.substr(i, len));
    i += len;
  }
  return out;
}

const std::string& PickName(const std::vector<std::string>& list) {
  int i = eng::World::Current().random().Range(0, static_cast<int>(list.size()));
  return list.at(static_cast<size_t>(i));
}

}  // namespace Varnok
