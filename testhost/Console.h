// The host console: the settings and commands plug-ins register, and what a user does with them.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/Console.h"
#include "testhost/ErrorSink.h"
#include "testhost/Setting.h"

namespace testhost {

class Trace;

/// The host console: the settings and commands that plug-ins register, and what a user
/// does with them. Every error goes to the error sink as one message naming the setting or
/// command; nothing else changes when one is reported. A value clamped to a limit goes to
/// the notice sink, once, when there is one.
class Console final : public host::Console {
 public:
  explicit Console(ErrorSink errors, NoticeSink notices = {});

  /// Told after a setting's value changed, once its handlers ran: the setting as it is now.
  using ChangeObserver = std::function<void(const Setting& setting)>;
  /// Told after the settings themselves changed: one registered, or the plug-in's forgotten.
  using RegistrationObserver = std::function<void()>;

  /// Records every call a plug-in makes, from now on; null records nothing.
  void setTrace(Trace* trace) { trace_ = trace; }
  /// Tells `changed` of every change of a value and `registered` of every change of the
  /// settings from now on; empty ones tell nobody.
  void setObservers(ChangeObserver changed, RegistrationObserver registered) {
    changeObserver_ = std::move(changed);
    registrationObserver_ = std::move(registered);
  }

  /// Sets a setting and runs its change handlers, also when the value stays the same. The
  /// setting takes, clamps or refuses the value as settingChange says; refused, it keeps its
  /// value and runs no handler. The change observer is told when the value changed. False
  /// when an error was reported.
  bool set(std::string_view name, std::string_view value);

  /// Runs a command with the words after its name. False when something was reported.
  bool execute(std::string_view name, const std::vector<std::string>& arguments);

  /// The setting or command of that name, or null.
  const Setting* findSetting(std::string_view name) const;
  const Command* findCommand(std::string_view name) const;

  /// Every setting and command, in the order registered.
  const std::deque<Setting>& settings() const { return settings_; }
  const std::deque<Command>& commands() const { return commands_; }

  /// Adds a setting of the host's own (`setting.host`), with its handlers, unless one of its
  /// name is there; recorded in no trace, since no plug-in asked for it. Its id.
  host::SettingId addHostSetting(Setting setting);

  /// Forgets every setting and command that plug-ins registered, with their handlers.
  void clear();

  /// What the last change handler or command that failed threw; nothing before the first.
  const std::optional<HandlerFailure>& lastFailure() const { return lastFailure_; }

  host::SettingId registerCvar(const std::string& name, const std::string& defaultValue,
                               const std::string& description, bool searchable, bool hasMin,
                               float min, bool hasMax, float max, bool save) override;
  void addOnValueChanged(host::SettingId setting, host::ChangeHandler handler) override;
  void registerNotifier(const std::string& name, host::CommandHandler handler,
                        const std::string& description, std::uint8_t permission) override;
  host::SettingId getCvar(const std::string& name) override;
  std::int32_t getIntValue(host::SettingId setting) override;
  float getFloatValue(host::SettingId setting) override;
  bool getBoolValue(host::SettingId setting) override;
  std::string getStringValue(host::SettingId setting) override;

 private:
  /// The setting's text; empty for an unknown id.
  std::string_view text(host::SettingId setting) const;
  std::string_view name(host::SettingId setting) const;
  std::int32_t intValue(host::SettingId setting) const;

  ErrorSink errors_;
  NoticeSink notices_;
  Trace* trace_ = nullptr;
  ChangeObserver changeObserver_;
  RegistrationObserver registrationObserver_;
  std::optional<HandlerFailure> lastFailure_;
  // Deques keep every element in place while handlers register more.
  std::deque<Setting> settings_;
  std::deque<Command> commands_;
  std::map<std::string, host::SettingId, std::less<>> settingIds_;
  std::map<std::string, std::size_t, std::less<>> commandIndex_;
};

}  // namespace testhost
