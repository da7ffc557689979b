/*
 * Converts between UTF-8 bytes and code points. NextCodepoint is the one decoder: the other
 * readers loop over it until it returns false, so they agree on what is malformed and on how far a
 * bad byte moves the index. AppendUtf8 is the encoder, and ToValidUtf8 joins the two.
 */
#include "engine/core/Utf8.h"

namespace eng {

bool NextCodepoint(std::string_view s, size_t& i, char32_t& cp) {
  if (i >= s.size()) return false;
  auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char b0 = byte(i);
  if (b0 < 0x80) {
    cp = b0;
    ++i;
    return true;
  }
  int extra;
  char32_t min;
  if ((b0 & 0xE0) == 0xC0) {
    extra = 1, cp = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    extra = 2, cp = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    extra = 3, cp = b0 & 0x07, min = 0x10000;
  } else {
    cp = kReplacementChar;
    ++i;
    return true;
  }
  for (int k = 1; k <= extra; ++k) {
    // A cut or broken sequence moves the index by one byte only, so the bytes after it are looked
    // at afresh: E2 82 41 gives U+FFFD, U+FFFD and then "A".
    if (i + k >= s.size() || (byte(i + k) & 0xC0) != 0x80) {
      cp = kReplacementChar;
      ++i;
      return true;
    }
    cp = (cp << 6) | (byte(i + k) & 0x3F);
  }
  // The right bit pattern is not enough: C0 80 decodes to 0, below the minimum 0x80 of a two-byte
  // form, so both of its bytes become U+FFFD.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    cp = kReplacementChar;
    ++i;
    return true;
  }
  i += static_cast<size_t>(extra) + 1;
  return true;
}

std::u32string DecodeUtf8(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  size_t i = 0;
  char32_t cp;
  while (NextCodepoint(s, i, cp)) out.push_back(cp);
  return out;
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacementChar;
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

namespace {
// True when NextCodepoint gave U+FFFD for a malformed byte rather than for the encoded character.
bool IsMalformedAt(std::string_view s, size_t at, char32_t cp) {
  // A properly encoded U+FFFD is the bytes EF BF BD, so the source bytes tell it from an error.
  return cp == kReplacementChar && s.substr(at, 3) != "\xEF\xBF\xBD";
}
}  // namespace

bool IsValidUtf8(std::string_view s) {
  size_t i = 0;
  char32_t cp;
  for (size_t at = 0; NextCodepoint(s, i, cp); at = i)
    if (IsMalformedAt(s, at, cp)) return false;
  return true;
}

std::string ToValidUtf8(std::string_view s) {
  std::string out;
  // Only a first guess: a malformed byte grows to three.
  out.reserve(s.size());
  size_t i = 0;
  char32_t cp;
  while (NextCodepoint(s, i, cp)) AppendUtf8(out, cp);
  return out;
}

size_t Utf16Length(std::string_view s) {
  size_t n = 0, i = 0;
  char32_t cp;
  while (NextCodepoint(s, i, cp)) n += cp >= 0x10000 ? 2 : 1;
  return n;
}

}  // namespace eng
