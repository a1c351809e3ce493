// The plug-in's handle to the host console: settings and commands registered, settings found.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "host/CVarWrapper.h"
#include "host/Console.h"

/// The plug-in's handle to the host console (see host::Console for the contract).
class CVarManagerWrapper {
 public:
  /// Made by the host, for its own console.
  explicit CVarManagerWrapper(host::Console& console) : console_(&console) {}

  // If the name is already registered, the default, limits and save flag passed here have no
  // effect.
  CVarWrapper registerCvar(const std::string& name, const std::string& defaultValue,
                           const std::string& description, bool searchable, bool hasMin, float min,
                           bool hasMax, float max, bool save) const {
    return {*console_, console_->registerCvar(name, defaultValue, description, searchable, hasMin,
                                              min, hasMax, max, save)};
  }
  void registerNotifier(const std::string& name, host::CommandHandler handler,
                        const std::string& description, std::uint8_t permission) const {
    // Moved because the by-value handler is not needed here again; a copy would duplicate its
    // captures.
    console_->registerNotifier(name, std::move(handler), description, permission);
  }
  CVarWrapper getCvar(const std::string& name) const {
    return {*console_, console_->getCvar(name)};
  }

 private:
  // Not owned: the console must outlive this handle and its copies.
  host::Console* console_;
};
