/*
 * Turns a text into the outcome, the value to hold and a message, leaving it to the caller to
 * apply them. A text setting is answered at once. For a numeric one the limits are compared first,
 * then a plain number is taken, and what is left is refused with the old value and the accepted
 * range.
 */
#include "testhost/SettingChange.h"

#include <limits>

#include "testhost/NumberText.h"

namespace testhost {

namespace {

/// "numbers from 0 to 8000"; a side without a limit ends where floats do.
std::string rangeText(const Setting& setting) {
  constexpr float kFloatMax = std::numeric_limits<float>::max();
  return "numbers from " + floatText(setting.hasMin ? setting.min : -kFloatMax) + " to " +
         floatText(setting.hasMax ? setting.max : kFloatMax);
}

}  // namespace

SettingChange settingChange(const Setting& setting, std::string_view text) {
  using Outcome = SettingChange::Outcome;
  using Kind = NumberReading::Kind;
  if (!setting.numeric()) return {Outcome::Taken, std::string(text), {}};

  const std::string_view trimmed = trimmedBlanks(text);
  const NumberReading number = readNumberText(trimmed);
  // A number past the float range still counts here, so a limit on its side clamps it: with a
  // maximum of 8000, 1e99 gives 8000 and is not refused.
  const bool reads = number.kind == Kind::Number || number.kind == Kind::OutOfRange;
  if (reads && setting.hasMax && number.value > setting.max) {
    return {Outcome::Clamped, floatText(setting.max),
            setting.name + ": " + abbreviated(trimmed) + " is above its maximum " +
                floatText(setting.max) + "; it is now " + floatText(setting.max)};
  }
  if (reads && setting.hasMin && number.value < setting.min) {
    return {Outcome::Clamped, floatText(setting.min),
            setting.name + ": " + abbreviated(trimmed) + " is below its minimum " +
                floatText(setting.min) + "; it is now " + floatText(setting.min)};
  }
  // An out-of-range number that gets this far met no limit on its side, so it is refused below.
  if (number.kind == Kind::Number) return {Outcome::Taken, std::string(trimmed), {}};

  const char* problem = number.kind == Kind::OutOfRange  ? "is out of range"
                        : number.kind == Kind::NotFinite ? "is not a finite number"
                                                         : "is not a number";
  return {Outcome::Refused, setting.value,
          setting.name + ": \"" + abbreviated(text) + "\" " + problem + "; it takes " +
              rangeText(setting) + " and keeps \"" + setting.value + "\""};
}

}  // namespace testhost
