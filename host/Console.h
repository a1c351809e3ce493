// The host console as a plug-in reaches it: settings and commands, and what the host guarantees.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CVarWrapper;

namespace host {

/// Names one console setting. Issued by the host; the plug-in only hands it back.
using SettingId = std::uint32_t;

/// Runs after each change of a setting, with the text it held before and the changed
/// setting, from which it reads the new value. It may throw: the host catches and reports.
using ChangeHandler = std::function<void(const std::string& oldValue, CVarWrapper setting)>;

/// Runs when a console command is given, with the words that followed its name. It may
/// throw: the host catches and reports.
using CommandHandler = std::function<void(const std::vector<std::string>& arguments)>;

/// The host console as a plug-in reaches it: settings and commands.
///
/// Who calls: the plug-in, through CVarManagerWrapper and CVarWrapper, from inside onLoad or
/// a handler that the host is running; never from another thread, never after onUnload.
/// What the host guarantees:
/// - every handler it was given runs on the host's thread, one at a time, never after the
///   plug-in's onUnload has returned;
/// - a SettingId stays valid until the plug-in is unloaded;
/// - no operation throws, and none allocates unless it stores something (a registration,
///   a handler) or returns a text longer than the standard library keeps inline.
/// What the host may assume: the plug-in names only settings it registered itself.
class Console {
 public:
  /// Registers a setting, or returns the one already registered under that name unchanged.
  /// A setting with either limit on holds numbers only; the host clamps to the limits on.
  /// The save flag says whether the host keeps the value between sessions.
  virtual SettingId registerCvar(const std::string& name, const std::string& defaultValue,
                                 const std::string& description, bool searchable, bool hasMin,
                                 float min, bool hasMax, float max, bool save) = 0;

  /// Adds a handler that runs after every change of the setting, also when the new value
  /// equals the old one. A handler added while the setting's handlers run (by one of them)
  /// runs from the next change on.
  virtual void addOnValueChanged(SettingId setting, ChangeHandler handler) = 0;

  /// Registers a console command. The permission byte's meaning is the host's.
  virtual void registerNotifier(const std::string& name, CommandHandler handler,
                                const std::string& description, std::uint8_t permission) = 0;

  /// The setting registered under that name. An unknown name gives an id whose values are
  /// those of an empty text.
  virtual SettingId getCvar(const std::string& name) = 0;

  /// The value truncated toward zero and saturated to 32 bits; 0 when the text holds no
  /// leading number.
  virtual std::int32_t getIntValue(SettingId setting) = 0;

  /// The value as a float; 0 when the text holds no leading number.
  virtual float getFloatValue(SettingId setting) = 0;

  /// True when getIntValue is not 0.
  virtual bool getBoolValue(SettingId setting) = 0;

  /// The text the setting holds.
  virtual std::string getStringValue(SettingId setting) = 0;

 protected:
  ~Console() = default;
};

}  // namespace host
