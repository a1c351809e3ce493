// Text and floats written as JSON: UTF-8 sequences checked byte by byte, others escaped.
#include "support/JsonText.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace support {

namespace {

/// Length of the valid UTF-8 sequence at the start of `text`, or 0 when it starts with none.
std::size_t utf8SequenceLength(std::string_view text) {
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
  if (text.size() < length) return 0;
  if (byte(1) < lowestSecond || byte(1) > highestSecond) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  }
  return length;
}

enum class ByteClass : std::uint8_t { Clean, Escaped, NonAscii };

constexpr std::array<ByteClass, 256> kByteClasses = [] {
  std::array<ByteClass, 256> classes{};
  for (std::size_t b = 0; b < 256; ++b) {
    classes[b] = b < 0x20 || b == '"' || b == '\\' ? ByteClass::Escaped
                 : b >= 0x80                       ? ByteClass::NonAscii
                                                   : ByteClass::Clean;
  }
  return classes;
}();

/// The \u00XX escape of each byte below 0x20.
constexpr std::array<std::array<char, 6>, 0x20> kControlEscapes = [] {
  constexpr char kHex[] = "0123456789abcdef";
  std::array<std::array<char, 6>, 0x20> escapes{};
  for (std::size_t b = 0; b < 0x20; ++b)
    escapes[b] = {'\\', 'u', '0', '0', kHex[b >> 4], kHex[b & 0xF]};
  return escapes;
}();

}  // namespace

std::size_t jsonCleanLength(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const ByteClass kind = kByteClasses[static_cast<unsigned char>(text[i])];
    if (kind == ByteClass::Clean) {
      ++i;
      continue;
    }
    if (kind == ByteClass::Escaped) break;
    const std::size_t sequence = utf8SequenceLength(text.substr(i));
    if (sequence == 0) break;
    i += sequence;
  }
  return i;
}

std::string_view jsonEscape(std::string_view text) {
  const auto byte = static_cast<unsigned char>(text[0]);
  switch (byte) {
    case '"':
      return "\\\"";
    case '\\':
      return "\\\\";
    case '\n':
      return "\\n";
    case '\t':
      return "\\t";
    default:
      break;
  }
  if (byte < 0x20) return {kControlEscapes[byte].data(), 6};
  return "\\ufffd";
}

char* writeJsonNumber(char* at, float value) {
  // A whole number of at most five digits has the same shortest text as an integer (its
  // fixed form is never longer than its scientific one), and integers convert far faster.
  // -0 is left to the float conversion, which keeps its sign.
  if (value > -100000.0f && value < 100000.0f) {
    const auto whole = static_cast<std::int32_t>(value);
    if (static_cast<float>(whole) == value && (whole != 0 || !std::signbit(value))) {
      return writeJsonInteger(at, whole);
    }
  }
  if (!std::isfinite(value)) {
    std::memcpy(at, "null", 4);
    return at + 4;
  }
  return std::to_chars(at, at + kMaxJsonNumberLength, value).ptr;
}

}  // namespace support
