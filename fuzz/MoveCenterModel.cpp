#include "fuzz/MoveCenterModel.h"

#include <limits>

namespace tolvek::fuzz {

namespace {

using Failure = CenterShift::Failure;

/// Without the spaces (code 32 only) at both ends; a text of spaces only stays whole.
std::string_view trimmedSpaces(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return text;
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

/// White space as isspace knows it in the C locale.
bool isCSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool isDigit(char c) { return c >= '0' && c <= '9'; }

/// An amount read, or why there is none.
struct Amount {
  Failure failure = Failure::kNone;
  std::int32_t value = 0;  ///< when there is no failure
};

/// A whole number in base 10 as std::stoi reads it from a C string: white space, a sign,
/// the digits as far as they go. A NUL byte ends the text, since it is neither.
Amount readAmount(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && isCSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == text.size() || !isDigit(text[i])) return {Failure::kInvalidArgument};
  // Past 2^31 the magnitude fits no int32 of either sign; it stops growing there.
  constexpr std::int64_t kBeyond = std::int64_t{1} << 31;
  std::int64_t magnitude = 0;
  for (; i < text.size() && isDigit(text[i]); ++i) {
    if (magnitude <= kBeyond) magnitude = magnitude * 10 + (text[i] - '0');
  }
  const std::int64_t value = negative ? -magnitude : magnitude;
  if (value < std::numeric_limits<std::int32_t>::min() ||
      value > std::numeric_limits<std::int32_t>::max()) {
    return {Failure::kOutOfRange};
  }
  return {Failure::kNone, static_cast<std::int32_t>(value)};
}

}  // namespace

CenterShift centerShift(std::string_view value) {
  const std::string_view trimmed = trimmedSpaces(value);
  if (trimmed.empty()) return {Failure::kOutOfRange};
  const Amount amount = readAmount(trimmedSpaces(trimmed.substr(1)));
  if (amount.failure != Failure::kNone) return {amount.failure};
  switch (trimmed[0]) {
    case 'x':
      return {Failure::kNone, 0, amount.value};
    case 'y':
      return {Failure::kNone, 1, amount.value};
    case 'z':
      return {Failure::kNone, 2, amount.value};
    default:
      return {};
  }
}

Vector shifted(Vector center, const CenterShift& shift) {
  const auto amount = static_cast<float>(shift.amount);
  if (shift.axis == 0) center.x += amount;
  if (shift.axis == 1) center.y += amount;
  if (shift.axis == 2) center.z += amount;
  return center;
}

const char* exceptionName(CenterShift::Failure failure) {
  switch (failure) {
    case Failure::kOutOfRange:
      return "std::out_of_range";
    case Failure::kInvalidArgument:
      return "std::invalid_argument";
    default:
      return "";
  }
}

}  // namespace tolvek::fuzz
