// The rule of tolvek_move_center worked out anew, character by character, apart from the plug-in's.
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

/// 0, 1 or 2 for the letters x, y and z in either case; -1 for any other character.
int axisOf(char letter) {
  switch (letter | 0x20) {  // ASCII letters differ in case by this bit only
    case 'x':
      return 0;
    case 'y':
      return 1;
    case 'z':
      return 2;
    default:
      return -1;
  }
}

/// An amount read, or why there is none.
struct Amount {
  Failure failure = Failure::kNone;
  std::int32_t value = 0;  ///< when there is no failure
};

/// White space, an optional sign, the digits, and then the end of the text; a NUL byte is
/// a character like any other.
Amount readAmount(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && isCSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == text.size() || !isDigit(text[i])) return {Failure::kNoAmount};
  // Past 2^31 the magnitude fits no int32 of either sign; it stops growing there.
  constexpr std::int64_t kBeyond = std::int64_t{1} << 31;
  std::int64_t magnitude = 0;
  for (; i < text.size() && isDigit(text[i]); ++i) {
    if (magnitude <= kBeyond) magnitude = magnitude * 10 + (text[i] - '0');
  }
  if (i < text.size()) return {Failure::kAfterAmount};
  const std::int64_t value = negative ? -magnitude : magnitude;
  if (value < std::numeric_limits<std::int32_t>::min() ||
      value > std::numeric_limits<std::int32_t>::max()) {
    return {Failure::kTooFar};
  }
  return {Failure::kNone, static_cast<std::int32_t>(value)};
}

}  // namespace

CenterShift centerShift(std::string_view value) {
  const std::string_view trimmed = trimmedSpaces(value);
  if (trimmed.empty()) return {Failure::kEmpty};
  const int axis = axisOf(trimmed[0]);
  if (axis < 0) return {Failure::kNoAxis};
  const Amount amount = readAmount(trimmedSpaces(trimmed.substr(1)));
  if (amount.failure != Failure::kNone) return {amount.failure};
  return {Failure::kNone, axis, amount.value};
}

Vector shifted(Vector center, const CenterShift& shift) {
  const auto amount = static_cast<float>(shift.amount);
  if (shift.axis == 0) center.x += amount;
  if (shift.axis == 1) center.y += amount;
  if (shift.axis == 2) center.z += amount;
  return center;
}

testhost::HandlerFailure::Kind failureKind(CenterShift::Failure failure) {
  using Kind = testhost::HandlerFailure::Kind;
  return failure == Failure::kEmpty || failure == Failure::kTooFar ? Kind::OutOfRange
                                                                   : Kind::InvalidArgument;
}

const char* messageWords(CenterShift::Failure failure) {
  switch (failure) {
    case Failure::kNone:
      return "";
    case Failure::kEmpty:
      return "the value is empty";
    case Failure::kNoAxis:
      return "does not start with an axis letter";
    case Failure::kNoAmount:
      return "has no whole amount after the axis letter";
    case Failure::kAfterAmount:
      return "after the whole amount";
    case Failure::kTooFar:
      break;
  }
  return "moves too far";
}

}  // namespace tolvek::fuzz
