// Numbers read from text with from_chars, strtod only to tell an overflow from an underflow.
#include "support/NumberText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <system_error>

namespace support {

namespace {

/// Halfway between the largest float and 2^128: from here on a double rounds to an infinity
/// as a float, while below it rounds to a finite float (at most the largest).
constexpr double kFloatRoundsToInfinity = 0x1.ffffffp+127;

bool isBlank(char c) { return c == ' ' || c == '\t'; }

bool isWhiteSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

/// from_chars takes a minus sign but no plus sign; people type both.
std::string_view withoutPlusSign(std::string_view text) {
  if (text.size() > 1 && text[0] == '+' && text[1] != '-' && text[1] != '+') {
    text.remove_prefix(1);
  }
  return text;
}

struct ReadNumber {
  double value;      ///< 0 when no number was read
  const char* next;  ///< just past the number; the start when there is none
};

/// Reads the decimal number at the start of the text, as far as it goes.
ReadNumber readNumber(std::string_view text) {
  text = withoutPlusSign(text);
  const char* end = text.data() + text.size();
  double value = 0;
  const auto [next, error] = std::from_chars(text.data(), end, value);
  if (error == std::errc::result_out_of_range) {
    // The matched text is a plain decimal number, so strtod reads it alike everywhere and
    // tells an overflow (an infinity) from an underflow (0).
    return {std::strtod(std::string(text.data(), next).c_str(), nullptr), next};
  }
  if (error != std::errc{}) return {0.0, text.data()};
  return {value, next};
}

}  // namespace

NumberReading readNumberText(std::string_view text) {
  using Kind = NumberReading::Kind;
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  if (text.empty()) return {Kind::NotANumber, 0};
  const ReadNumber number = readNumber(text);
  if (number.next != text.data() + text.size()) return {Kind::NotANumber, 0};
  // from_chars spells infinities and NaNs with letters; a number spelt with digits that
  // overflows a double comes back from strtod as an infinity, and is only out of range.
  const bool spelt = std::any_of(text.begin(), text.end(), [](char c) {
    return c == 'n' || c == 'N' || c == 'i' || c == 'I';
  });
  if (spelt) return {Kind::NotFinite, 0};
  if (std::fabs(number.value) >= kFloatRoundsToInfinity) return {Kind::OutOfRange, number.value};
  return {Kind::Number, number.value};
}

std::optional<double> parseFiniteNumber(std::string_view text) {
  const NumberReading reading = readNumberText(text);
  if (reading.kind != NumberReading::Kind::Number) return std::nullopt;
  return reading.value;
}

double leadingNumber(std::string_view text) {
  while (!text.empty() && isWhiteSpace(text.front())) text.remove_prefix(1);
  return readNumber(text).value;
}

std::int32_t truncateToInt32(double value) {
  if (std::isnan(value)) return 0;
  if (value >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) {
    return std::numeric_limits<std::int32_t>::max();
  }
  if (value <= static_cast<double>(std::numeric_limits<std::int32_t>::min())) {
    return std::numeric_limits<std::int32_t>::min();
  }
  return static_cast<std::int32_t>(value);
}

float toFloat(double value) {
  if (value >= kFloatRoundsToInfinity) return std::numeric_limits<float>::infinity();
  if (value <= -kFloatRoundsToInfinity) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(value);
}

std::string floatText(float value) {
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, value);
  return {text, result.ptr};
}

std::string_view trimmedBlanks(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

namespace {

/// How many bytes of `text` from `at` make one whole UTF-8 character other than a control
/// (C1, U+0080 to U+009F): 0 when the byte there starts none.
std::size_t utf8Character(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) {
    return at + i < text.size() ? static_cast<unsigned char>(text[at + i]) : 0u;
  };
  const unsigned lead = byte(0);
  std::size_t size = 0;
  unsigned low = 0x80, high = 0xbf;  // the second byte's range, narrower after some leads
  if (lead >= 0xc2 && lead <= 0xdf) {
    size = 2;
    if (lead == 0xc2) low = 0xa0;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    size = 3;
    if (lead == 0xe0) low = 0xa0;
    if (lead == 0xed) high = 0x9f;  // no surrogates
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    size = 4;
    if (lead == 0xf0) low = 0x90;
    if (lead == 0xf4) high = 0x8f;
  } else {
    return 0;
  }
  if (byte(1) < low || byte(1) > high) return 0;
  for (std::size_t i = 2; i < size; ++i) {
    if (byte(i) < 0x80 || byte(i) > 0xbf) return 0;
  }
  return size;
}

/// Appends `text` to `shown` with its control characters and the bytes that are no UTF-8
/// escaped and, when `quoted`, its backslashes and double quotes too.
void appendEscaped(std::string& shown, std::string_view text, bool quoted) {
  constexpr char kHex[] = "0123456789abcdef";
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    switch (c) {
      case '\\':
      case '"':
        if (quoted) shown += '\\';
        shown += c;
        continue;
      case '\t':
        shown += "\\t";
        continue;
      case '\n':
        shown += "\\n";
        continue;
      case '\r':
        shown += "\\r";
        continue;
      default:
        break;
    }
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7f) {
      shown += c;
    } else if (const std::size_t size = byte > 0x7f ? utf8Character(text, i) : 0; size > 0) {
      shown.append(text, i, size);
      i += size - 1;
    } else {
      shown += "\\x";
      shown += kHex[byte >> 4];
      shown += kHex[byte & 0xf];
    }
  }
}

std::string escaped(std::string_view text, bool quoted) {
  std::string shown;
  shown.reserve(text.size());
  appendEscaped(shown, text, quoted);
  return shown;
}

}  // namespace

void appendEscapedControls(std::string& shown, std::string_view text) {
  appendEscaped(shown, text, false);
}

std::string escapedControls(std::string_view text) { return escaped(text, false); }

std::string shownText(std::string_view text) { return escaped(text, true); }

std::string abbreviated(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return shownText(text);
  return shownText(text.substr(0, limit)) + "...";
}

}  // namespace support
