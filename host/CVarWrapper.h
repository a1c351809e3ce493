// The plug-in's handle to one console setting: its value read as each type, its change handlers.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "host/Console.h"

/// A handle to one console setting. Copies refer to the same setting; the handle is valid
/// within the call in which the plug-in obtained it.
class CVarWrapper {
 public:
  /// Made by the host, for its own console.
  CVarWrapper(host::Console& console, host::SettingId id) : console_(&console), id_(id) {}

  void addOnValueChanged(host::ChangeHandler handler) const {
    console_->addOnValueChanged(id_, std::move(handler));
  }
  std::int32_t getIntValue() const { return console_->getIntValue(id_); }
  float getFloatValue() const { return console_->getFloatValue(id_); }
  bool getBoolValue() const { return console_->getBoolValue(id_); }
  std::string getStringValue() const { return console_->getStringValue(id_); }

 private:
  host::Console* console_;
  host::SettingId id_;
};
