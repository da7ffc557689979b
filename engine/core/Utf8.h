// UTF-8 decoding for text drawing and measuring. Malformed bytes decode as U+FFFD, one per bad
// byte, so a broken string still shows where it broke instead of vanishing.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

constexpr char32_t kReplacementChar = 0xFFFD;

// Decodes the code point starting at `i` and moves `i` past it. Returns false at the end.
bool NextCodepoint(std::string_view s, size_t& i, char32_t& cp);
std::u32string DecodeUtf8(std::string_view s);
void AppendUtf8(std::string& out, char32_t cp);
// Whether every byte belongs to a well-formed code point.
bool IsValidUtf8(std::string_view s);
// `s` with every malformed byte replaced by U+FFFD: always valid UTF-8, unchanged when it was.
std::string ToValidUtf8(std::string_view s);
// The number of UTF-16 code units the text takes (what text-length limits count).
size_t Utf16Length(std::string_view s);

}  // namespace eng
