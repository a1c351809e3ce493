// The session as a settings file sees it: a console to set, lines to run, a place for errors.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "testhost/Console.h"

namespace tolvek_sim {

/// The session as a settings file sees it: a console to set values on, lines to run them
/// as, and a place for errors. The session implements it; the settings file needs no more.
class SettingsSession {
 public:
  /// The host's console, whose settings the file restores and saves.
  virtual testhost::Console& console() = 0;
  /// True when `word` names a command, which a settings file may not hold.
  virtual bool isCommand(std::string_view word) const = 0;
  /// Runs `body` as line `number`, `text`, named by `prefix` ("s.cfg:3: ") in each error
  /// reported meanwhile. False when an error was reported.
  virtual bool runAsLine(const std::string& prefix, std::string_view text, int number,
                         const std::function<void()>& body) = 0;
  /// Logs an error and counts it.
  virtual void reportError(const std::string& message) = 0;
  /// Logs a notice and writes the log out at once, as the session is about to wait.
  virtual void reportWait(const std::string& message) = 0;

 protected:
  ~SettingsSession() = default;
};

}  // namespace tolvek_sim
