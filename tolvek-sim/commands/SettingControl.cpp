// The rule of a setting's choices and control, which the console's Tab and the live page share.
#include "tolvek-sim/commands/SettingControl.h"

namespace tolvek_sim {

namespace {

/// A number from 0 to 1 whose default is a whole one: 0 or 1, off or on.
bool isSwitch(const testhost::Setting& setting) {
  return setting.hasMin && setting.hasMax && setting.min == 0 && setting.max == 1 &&
         setting.defaultValue.find('.') == std::string::npos;
}

}  // namespace

std::vector<std::string> settingChoices(const testhost::Setting& setting) {
  if (!setting.choices.empty()) return setting.choices;
  if (isSwitch(setting)) return {"0", "1"};
  return {};
}

SettingControl settingControl(const testhost::Setting& setting) {
  if (!setting.choices.empty()) return SettingControl::Choice;
  if (isSwitch(setting)) return SettingControl::Switch;
  if (setting.hasMin && setting.hasMax) return SettingControl::Slider;
  return SettingControl::Text;
}

const char* controlName(SettingControl control) {
  switch (control) {
    case SettingControl::Switch:
      return "switch";
    case SettingControl::Choice:
      return "choice";
    case SettingControl::Slider:
      return "slider";
    case SettingControl::Text:
      break;
  }
  return "text";
}

}  // namespace tolvek_sim
