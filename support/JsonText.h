// Strings and floats written as JSON text, always valid, each clean run in one append.
#pragma once

#include <charconv>
#include <concepts>
#include <cstddef>
#include <string_view>

namespace support {

/// The number of bytes at the start of `text` that a JSON string holds as they stand:
/// printable ASCII other than the quote and the backslash, and whole UTF-8 sequences.
std::size_t jsonCleanLength(std::string_view text);

/// The escape that stands in a JSON string for the first byte of `text`, which
/// jsonCleanLength does not take: \" \\ \n \t \u00XX, or \ufffd for a byte that is not UTF-8.
std::string_view jsonEscape(std::string_view text);

/// Appends `text` to `out` as a JSON string, quotes included: each clean run in one append,
/// each other byte as its escape. Bytes that are not UTF-8 become U+FFFD, so that the result
/// is always valid JSON. `out` is anything with append(const char*, std::size_t).
template <typename Out>
void appendJsonString(Out& out, std::string_view text) {
  out.append("\"", 1);
  while (!text.empty()) {
    const std::size_t clean = jsonCleanLength(text);
    if (clean > 0) {
      out.append(text.data(), clean);
      text.remove_prefix(clean);
      if (text.empty()) break;
    }
    const std::string_view escape = jsonEscape(text);
    out.append(escape.data(), escape.size());
    text.remove_prefix(1);
  }
  out.append("\"", 1);
}

/// The most bytes writeJsonNumber writes: "-1.17549435e-38".
inline constexpr std::size_t kMaxJsonNumberLength = 15;

/// Writes a float at `at` as the shortest text that reads back as the same float, and
/// returns the end; null for NaN and the infinities, which JSON cannot hold. `at` must have
/// room for kMaxJsonNumberLength bytes.
char* writeJsonNumber(char* at, float value);

/// The most bytes writeJsonInteger writes: a sign and 19 digits.
inline constexpr std::size_t kMaxJsonIntegerLength = 20;

/// Writes an integer at `at` in decimal and returns the end. `at` must have room for
/// kMaxJsonIntegerLength bytes.
template <std::integral Integer>
requires(!std::same_as<Integer, bool>) char* writeJsonInteger(char* at, Integer number) {
  return std::to_chars(at, at + kMaxJsonIntegerLength, number).ptr;
}

}  // namespace support
