// The settings file's port into a session, each call the session's own.
#include "tolvek-sim/session/SettingsPort.h"

#include "tolvek-sim/session/Simulator.h"

namespace tolvek_sim {

// Passes each call of the settings file on to the session it refers to, keeping no state, so
// errors logged here count like those of any other line.
testhost::Console& SettingsPort::console() { return session_.host().console(); }

bool SettingsPort::isCommand(std::string_view word) const { return session_.isCommand(word); }

bool SettingsPort::runAsLine(const std::string& prefix, std::string_view text, int number,
                             const std::function<void()>& body) {
  return session_.runAsLine(prefix, text, number, body);
}

void SettingsPort::reportError(const std::string& message) { session_.log().error(message); }

void SettingsPort::reportWait(const std::string& message) {
  session_.log().notice(message);
  // Flushed at once, so that the notice does not sit in the stream's buffer during the wait.
  session_.log().stream().flush();
}

}  // namespace tolvek_sim
