// The one rule of what a setting of the console takes besides typed text: the words Tab
// completes after it, and the control a live page shows for it.
#pragma once

#include <string>
#include <vector>

#include "testhost/Setting.h"

namespace tolvek_sim {

/// The control a page shows for a setting.
enum class SettingControl {
  Switch,  ///< on or off: 1 or 0
  Choice,  ///< one of its words
  Slider,  ///< a number between its limits
  Text,    ///< any text
};

/// The few words `setting` takes: its choices (sim_world's arena and open), or 0 and 1 for a
/// switch, a number from 0 to 1 whose default is whole; empty for any other.
std::vector<std::string> settingChoices(const testhost::Setting& setting);
/// The control of `setting`, by the same rule: a switch, a choice of its words, a slider for
/// a number with both limits, or a text field.
SettingControl settingControl(const testhost::Setting& setting);
/// "switch", "choice", "slider", "text": the control as a page names it.
const char* controlName(SettingControl control);

}  // namespace tolvek_sim
