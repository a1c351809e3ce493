// tolvek_move_center read: an axis letter and a whole amount, the box moved or left untouched.
#include <cctype>
#include <charconv>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "tolvekPlugin/tolvekPlugin.h"

namespace {

/// Removes spaces (code 32 only) from both ends of `s`. A text of spaces only stays as it is.
void trimSpaces(std::string& s) {
  const std::size_t first = s.find_first_not_of(' ');
  if (first == std::string::npos) return;
  s.erase(0, first);
  s.erase(s.find_last_not_of(' ') + 1);
}

/// A text as a message quotes it: whole when short, cut after 40 bytes and marked "...".
/// Control characters are written as escapes (\t, \x05), since a message is a C string that
/// a NUL would end, and the console shows no others.
std::string quoted(std::string_view text) {
  constexpr std::size_t kLimit = 40;
  std::string out = "\"";
  for (const char c : text.substr(0, kLimit)) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\t') {
      out += "\\t";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (byte < 0x20 || byte == 0x7f) {
      constexpr char kHex[] = "0123456789abcdef";
      out += {'\\', 'x', kHex[byte >> 4], kHex[byte & 0xf]};
    } else {
      out += c;
    }
  }
  if (text.size() > kLimit) out += "...";
  return out + "\"";
}

/// The axis a letter names, in either case; nothing for any other character.
std::optional<Axis> axisOf(char letter) {
  switch (letter) {
    case 'x':
    case 'X':
      return Axis::X;
    case 'y':
    case 'Y':
      return Axis::Y;
    case 'z':
    case 'Z':
      return Axis::Z;
    default:
      return std::nullopt;
  }
}

/// White space as the C locale knows it, which may stand before the amount.
bool isCSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

/// A value of the setting being read as a shift; it keeps the value as set, untrimmed, to
/// quote in its messages.
class ShiftText {
 public:
  explicit ShiftText(std::string value) : value_(std::move(value)) {}

  /// The axis and the amount, or the standard library's error for what is wrong, saying
  /// it in a player's words: std::out_of_range for an empty value or an amount beyond 32
  /// bits, std::invalid_argument for everything else. The letter is read first.
  std::pair<Axis, std::int32_t> read() const {
    std::string trimmed = value_;
    trimSpaces(trimmed);
    if (trimmed.empty()) throw std::out_of_range(prefix() + "the value is empty" + advice('x'));
    const std::optional<Axis> axis = axisOf(trimmed[0]);
    if (!axis) {
      throw std::invalid_argument(message("does not start with an axis letter, x, y or z", 'x'));
    }
    std::string amount = trimmed.substr(1);
    trimSpaces(amount);
    return {*axis, readAmount(amount, trimmed[0])};
  }

 private:
  /// A whole number in base 10: white space, an optional sign, digits, and nothing after
  /// them (the trailing spaces are trimmed already).
  std::int32_t readAmount(std::string_view text, char letter) const {
    std::size_t at = 0;
    while (at < text.size() && isCSpace(text[at])) ++at;
    const std::size_t signAt = at;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    const std::size_t digitsAt = at;
    while (at < text.size() && isDigit(text[at])) ++at;
    const char example = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
    if (at == digitsAt) {
      throw std::invalid_argument(message("has no whole amount after the axis letter", example));
    }
    const std::string_view number = text.substr(signAt, at - signAt);
    if (at < text.size()) {
      throw std::invalid_argument(message(
          "has " + quoted(text.substr(at)) + " after the whole amount " + std::string(number),
          example));
    }
    // from_chars takes a minus sign but no plus.
    const char* from = text.data() + (text[signAt] == '+' ? digitsAt : signAt);
    std::int32_t amount = 0;
    if (std::from_chars(from, text.data() + at, amount).ec != std::errc{}) {
      throw std::out_of_range(prefix() + quoted(value_) +
                              " moves too far: the amount must lie between -2147483648 and "
                              "2147483647");
    }
    return amount;
  }

  static std::string prefix() { return "tolvek_move_center: "; }
  /// How to write the value right, with the player's own axis letter where it was one.
  static std::string advice(char letter) { return std::string("; write it as ") + letter + " 300"; }
  /// "tolvek_move_center: "VALUE" WHAT; write it as x 300".
  std::string message(const std::string& what, char letter) const {
    return prefix() + quoted(value_) + " " + what + advice(letter);
  }

  std::string value_;  ///< the value as set, untrimmed
};

}  // namespace

// The value reads as an axis letter, in either case, and a whole amount: "x 300", "Z-50".
// Every error is raised before the box is touched and leaves this handler for the host to
// report.
void tolvekPlugin::onMoveCenterChanged(const std::string&, CVarWrapper cvar) {
  const auto [axis, amount] = ShiftText(cvar.getStringValue()).read();
  component(box.center, axis) += static_cast<float>(amount);
  box.recompute();
}
