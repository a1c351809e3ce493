// The session as the settings file sees it: the narrow port (SettingsSession) a session
// hands the settings file.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "testhost/Console.h"
#include "tolvek-sim/settings/SettingsSession.h"

namespace tolvek_sim {

class Simulator;

/// The settings file's way into a session: its console, whether a word is a command, a line
/// run with its errors named, errors and the notice before a wait logged. Holds nothing of
/// its own; called on the session's thread while the file is read or saved.
class SettingsPort final : public SettingsSession {
 public:
  /// The port of `session`, which must outlive it.
  explicit SettingsPort(Simulator& session) : session_(session) {}

  testhost::Console& console() override;
  bool isCommand(std::string_view word) const override;
  bool runAsLine(const std::string& prefix, std::string_view text, int number,
                 const std::function<void()>& body) override;
  void reportError(const std::string& message) override;
  void reportWait(const std::string& message) override;

 private:
  Simulator& session_;
};

}  // namespace tolvek_sim
