/*
 * Appends JSON strings and numbers to the end of a caller's text, leaving what it already holds. A
 * string is walked one UTF-8 sequence at a time: utf8SequenceLength judges the bytes at the front,
 * then appendJsonString escapes, copies or replaces them and moves on.
 */
#include "testhost/JsonText.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace testhost {

namespace {

/// Length of the valid UTF-8 sequence at the start of `text`, or 0 when it starts with none.
std::size_t utf8SequenceLength(std::string_view text) {
  // `text` must not be empty, as its first byte is read at once.
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  std::size_t length = 0;
  std::uint32_t lowestSecond = 0x80;
  std::uint32_t highestSecond = 0xBF;
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) lowestSecond = 0xA0;   // no overlong forms
    if (lead == 0xED) highestSecond = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) lowestSecond = 0x90;
    if (lead == 0xF4) highestSecond = 0x8F;  // nothing above U+10FFFF
  } else {
    return 0;
  }
  // Tested before byte(1) is read, so a sequence cut off by the end of the text counts as invalid.
  if (text.size() < length) return 0;
  if (byte(1) < lowestSecond || byte(1) > highestSecond) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  }
  return length;
}

}  // namespace

void appendJsonString(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  while (!text.empty()) {
    const auto c = static_cast<unsigned char>(text[0]);
    const std::size_t length = utf8SequenceLength(text);
    if (length == 0) {
      out += "\\ufffd";
      // Dropping a single byte lets a valid character right after a bad one survive; the cut-off
      // pair E2 82 gives two replacements.
      text.remove_prefix(1);
      continue;
    }
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20) {
      out += "\\u00";
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    } else {
      out.append(text.substr(0, length));
    }
    text.remove_prefix(length);
  }
  out += '"';
}

void appendJsonNumber(std::string& out, float value) {
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  char text[32];
  // The shortest form of a float fits well within 32 characters, so the conversion cannot run out
  // of room.
  const auto result = std::to_chars(text, text + sizeof text, value);
  out.append(text, result.ptr);
}

}  // namespace testhost
