// A text judged for a setting: taken, clamped or refused, with a message naming limits or choices.
#include "testhost/SettingChange.h"

#include <limits>
#include <vector>

#include "support/ListText.h"
#include "support/NumberText.h"

namespace testhost {

namespace {

/// "numbers from 0 to 8000"; a side without a limit ends where floats do.
std::string rangeText(const Setting& setting) {
  // The open lower side is -max, because numeric_limits<float>::min() is the smallest positive
  // normal float, not the lowest one.
  constexpr float kFloatMax = std::numeric_limits<float>::max();
  return "numbers from " + support::floatText(setting.hasMin ? setting.min : -kFloatMax) + " to " +
         support::floatText(setting.hasMax ? setting.max : kFloatMax);
}

}  // namespace

// Applies the first rule that fits: choices, then free text, then numbers, so limits play no part
// in a setting that has choices. The `value` returned is what the setting holds afterwards
// whatever the outcome, the old text when refused.
SettingChange settingChange(const Setting& setting, std::string_view text) {
  using Outcome = SettingChange::Outcome;
  using Kind = support::NumberReading::Kind;
  if (!setting.choices.empty()) {
    for (const std::string& choice : setting.choices) {
      // An exact match, case and blanks included: "on " is not "on".
      if (text == choice) return {Outcome::Taken, choice, {}};
    }
    return {Outcome::Refused, setting.value,
            setting.name + ": \"" + support::abbreviated(text) +
                "\" is not one of its values; it takes " +
                support::listedWords(setting.choices, " or ") + " and keeps \"" + setting.value +
                "\""};
  }
  if (!setting.numeric()) return {Outcome::Taken, std::string(text), {}};

  const std::string_view trimmed = support::trimmedBlanks(text);
  const support::NumberReading number = support::readNumberText(trimmed);
  // A number past the float range is compared with the limits too, and is refused only when
  // neither catches it.
  const bool reads = number.kind == Kind::Number || number.kind == Kind::OutOfRange;
  // With limits 0 and 8000, "9000" is clamped to 8000, while "8000" passes both tests and is
  // taken.
  if (reads && setting.hasMax && number.value > setting.max) {
    return {Outcome::Clamped, support::floatText(setting.max),
            setting.name + ": " + support::abbreviated(trimmed) + " is above its maximum " +
                support::floatText(setting.max) + "; it is now " + support::floatText(setting.max)};
  }
  if (reads && setting.hasMin && number.value < setting.min) {
    return {Outcome::Clamped, support::floatText(setting.min),
            setting.name + ": " + support::abbreviated(trimmed) + " is below its minimum " +
                support::floatText(setting.min) + "; it is now " + support::floatText(setting.min)};
  }
  // Keeps the spelling given instead of formatting the number anew: " 1.50 " is held as "1.50".
  if (number.kind == Kind::Number) return {Outcome::Taken, std::string(trimmed), {}};

  const char* problem = number.kind == Kind::OutOfRange  ? "is out of range"
                        : number.kind == Kind::NotFinite ? "is not a finite number"
                                                         : "is not a number";
  return {Outcome::Refused, setting.value,
          setting.name + ": \"" + support::abbreviated(text) + "\" " + problem + "; it takes " +
              rangeText(setting) + " and keeps \"" + setting.value + "\""};
}

}  // namespace testhost
