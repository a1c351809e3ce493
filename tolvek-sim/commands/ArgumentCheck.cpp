// The checks of the numbers typed as arguments, each kind's, with the refusals' texts.
#include "tolvek-sim/commands/ArgumentCheck.h"

#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>

#include "support/NumberText.h"
#include "tolvek-sim/physics/BallPhysics.h"
#include "tolvek-sim/text/Text.h"

namespace tolvek_sim {

namespace {

/// "argument 3 (Z), "abc","; how every refusal of a number starts.
std::string argumentText(std::size_t position, const std::string& name, std::string_view text) {
  return "argument " + std::to_string(position) + " (" + name + "), \"" +
         support::abbreviated(text) + "\",";
}

/// Reads `number` as a number from `low` to `high`, in `unit` when that is not empty: what
/// was typed as `typed` (with its unit after it).
CommandResult readNumber(std::string_view number, std::string_view typed, std::size_t position,
                         const std::string& name, double low, double high, std::string_view unit,
                         double& out) {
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
  if (reading.kind == Kind::OutOfRange || value < low || value > high) {
    return refused(" is out of range");
  }
  out = value;
  return {};
}

CommandResult readWholeNumber(const std::string& text, std::size_t position,
                              const std::string& name, std::int64_t low, std::int64_t high,
                              std::int64_t& out) {
  const std::string range =
      "; it takes whole numbers from " + std::to_string(low) + " to " + std::to_string(high);
  const std::optional<std::int64_t> number = wholeNumber(text);
  if (number && *number >= low && *number <= high) {
    out = *number;
    return {};
  }
  // Digits past what 64 bits hold are still a whole number, only a far too large one.
  const std::size_t sign = text.starts_with('-') ? 1 : 0;
  const bool digits =
      text.size() > sign && text.find_first_not_of("0123456789", sign) == std::string::npos;
  if (number || digits) {
    return CommandError::failed(argumentText(position, name, text) + " is out of range" + range);
  }
  return CommandError::failed(argumentText(position, name, text) + " is not a whole number" +
                              range);
}

/// A Time: seconds with an s after them, as the ticks nearest to them, or a whole number of
/// ticks.
CommandResult readTime(const Argument& argument, std::size_t position, const std::string& word,
                       std::int64_t& ticks) {
  if (word.ends_with('s')) {
    double seconds = 0;
    if (CommandResult error =
            readNumber(std::string_view(word).substr(0, word.size() - 1), word, position,
                       argument.name, argument.low, argument.highSeconds, "seconds", seconds)) {
      return error;
    }
    ticks = std::llround(seconds * BallPhysics::kTicksPerSecond);
    return {};
  }
  CommandResult error =
      readWholeNumber(word, position, argument.name, static_cast<std::int64_t>(argument.low),
                      static_cast<std::int64_t>(argument.high), ticks);
  // A number with a fraction was most likely meant as seconds: the form that takes it.
  const support::NumberReading reading = support::readNumberText(word);
  if (error && reading.kind == support::NumberReading::Kind::Number && reading.value >= 0 &&
      reading.value != std::floor(reading.value)) {
    error->reason += ", or seconds with an s after them: \"" + support::abbreviated(word) + "s\"";
  }
  return error;
}

/// A Speed: times the game's, with an x after it or not.
CommandResult readSpeed(const Argument& argument, const std::string& word, double& speed) {
  std::string_view text = word;
  if (text.ends_with('x')) text.remove_suffix(1);
  const std::optional<double> read = support::parseFiniteNumber(text);
  if (!read || !(*read >= argument.low && *read <= argument.high)) {
    return CommandError::failed("\"" + support::abbreviated(word) + "\" is not a speed from " +
                                rangeText(argument) + " (times the game's)");
  }
  speed = *read;
  return {};
}

}  // namespace

std::string limitText(double limit) {
  if (std::fabs(limit) < 1e15 && limit == std::floor(limit)) {
    return std::to_string(static_cast<std::int64_t>(limit));
  }
  return support::floatText(static_cast<float>(limit));
}

std::string rangeText(const Argument& argument) {
  return limitText(argument.low) + " to " + limitText(argument.high);
}

CommandResult readArgument(const Argument& argument, std::size_t position, const std::string& word,
                           ArgumentValue& value) {
  switch (argument.kind) {
    case Argument::Kind::Whole:
      return readWholeNumber(word, position, argument.name, static_cast<std::int64_t>(argument.low),
                             static_cast<std::int64_t>(argument.high), value.whole);
    case Argument::Kind::Number:
      return readNumber(word, word, position, argument.name, argument.low, argument.high, "",
                        value.number);
    case Argument::Kind::Time:
      return readTime(argument, position, word, value.whole);
    case Argument::Kind::Speed:
      return readSpeed(argument, word, value.number);
    case Argument::Kind::Choice:
    case Argument::Kind::Text:
    case Argument::Kind::File:
      break;
  }
  return {};
}

}  // namespace tolvek_sim
