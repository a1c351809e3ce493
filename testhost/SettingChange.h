// What a setting makes of a text it is set to: taken, clamped to a limit, or refused, and why.
#pragma once

#include <string>
#include <string_view>

#include "testhost/Setting.h"

namespace testhost {

/// What a setting makes of a text it is set to.
struct SettingChange {
  enum class Outcome {
    Taken,    ///< it holds the text as given (a number trimmed of blanks)
    Clamped,  ///< the number lay beyond a limit; it holds the limit
    Refused,  ///< it keeps its value
  };
  Outcome outcome;
  std::string value;    ///< the text it holds afterwards; its old text when refused
  std::string message;  ///< for Clamped and Refused: one line that names the setting
};

/// Judges `text` for `setting` without changing anything. A text setting takes any text, or
/// one of its choices when it has them, as given. A
/// numeric one takes a number within its limits, holds a limit for a number beyond it, and
/// refuses what is no number, what is not finite and a number past the float range on a
/// side without a limit. Messages name the setting, quote the text shortened and give the
/// range accepted.
SettingChange settingChange(const Setting& setting, std::string_view text);

}  // namespace testhost
