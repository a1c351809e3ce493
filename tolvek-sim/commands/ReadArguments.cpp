/*
 * Turns typed words into range-checked numbers, with one wording for refusals: position and name,
 * the typed text, the problem, then the range. The float readers all end in the first readNumber,
 * while whole numbers take a 64-bit path of their own. A number is written out only once it has
 * passed its check, and an empty result means success.
 */
#include "tolvek-sim/commands/ReadArguments.h"

#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include "support/NumberText.h"
#include "tolvek-sim/text/Text.h"

namespace tolvek_sim {

namespace {

/// "argument 3 (Z), "abc","; how every refusal of an argument starts.
std::string argumentText(std::size_t position, const char* name, const std::string& text) {
  return "argument " + std::to_string(position) + " (" + name + "), \"" +
         support::abbreviated(text) + "\",";
}

}  // namespace

std::string limitText(double limit) {
  // The bound comes first so that the cast below stays within 64 bits. 8 gives "8"; 0.25 differs
  // from its floor and goes to floatText.
  if (std::fabs(limit) < 1e15 && limit == std::floor(limit)) {
    return std::to_string(static_cast<std::int64_t>(limit));
  }
  return support::floatText(static_cast<float>(limit));
}

CommandResult readNumber(std::string_view number, const std::string& typed, std::size_t position,
                         const char* name, double low, double high, std::string_view unit,
                         float& out) {
  using Kind = support::NumberReading::Kind;
  const support::NumberReading reading = support::readNumberText(number);
  std::string range = "; it takes numbers from " + limitText(low) + " to " + limitText(high);
  if (!unit.empty()) range += " " + std::string(unit);
  const auto refused = [&](const char* problem) {
    return CommandError::failed(argumentText(position, name, typed) + problem + range);
  };
  if (reading.kind == Kind::NotANumber) return refused(" is not a number");
  if (reading.kind == Kind::NotFinite) return refused(" is not a finite number");
  // A Number rounds to a finite float, which is what the command gets and what is checked.
  const float value = reading.kind == Kind::Number ? static_cast<float>(reading.value) : 0;
  // The kind must be tested too: an OutOfRange reading leaves `value` at 0, which may well lie
  // between the limits.
  if (reading.kind == Kind::OutOfRange || value < low || value > high) {
    return refused(" is out of range");
  }
  out = value;
  return {};
}

CommandResult readNumber(const Arguments& args, std::size_t position, const char* name, double low,
                         double high, float& out) {
  // Unchecked: `position` must be at least 1 and no more than the number of words given.
  const std::string& text = args[position - 1];
  return readNumber(text, text, position, name, low, high, "", out);
}

CommandResult readNumbers(const Arguments& args, const char* const* names, std::size_t count,
                          float* out) {
  // Stops at the first refusal. If the second of three words is bad, out[0] is already set and
  // out[1] and out[2] are untouched.
  for (std::size_t i = 0; i < count; ++i) {
    if (CommandResult error = readNumber(args, i + 1, names[i], -kFarthest, kFarthest, out[i])) {
      return error;
    }
  }
  return {};
}

CommandResult readWholeNumber(const Arguments& args, std::size_t position, const char* name,
                              std::int64_t low, std::int64_t high, std::int64_t& out) {
  const std::string& text = args[position - 1];
  const std::string range =
      "; it takes whole numbers from " + std::to_string(low) + " to " + std::to_string(high);
  const std::optional<std::int64_t> number = wholeNumber(text);
  if (number && *number >= low && *number <= high) {
    out = *number;
    return {};
  }
  // Digits past what 64 bits hold are still a whole number, only a far too large one.
  const std::size_t sign = text.starts_with('-') ? 1 : 0;
  // The size test keeps an empty word and a lone "-" from counting as digits, since the search
  // finds nothing wrong in either.
  const bool digits =
      text.size() > sign && text.find_first_not_of("0123456789", sign) == std::string::npos;
  if (number || digits) {
    return CommandError::failed(argumentText(position, name, text) + " is out of range" + range);
  }
  return CommandError::failed(argumentText(position, name, text) + " is not a whole number" +
                              range);
}

}  // namespace tolvek_sim
