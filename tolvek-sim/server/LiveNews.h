#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "testhost/Setting.h"
#include "tolvek-sim/server/SessionMessages.h"
#include "tolvek-sim/server/WebServer.h"

namespace tolvek_sim {

/// What the pages of a live session are told besides frames, as it happens: the log's lines,
/// the settings that changed (as the console tells of them), the settings registered anew,
/// and the state. It keeps the news until it is sent, and the log's latest lines for a page
/// that opens.
class LiveNews {
 public:
  using Time = std::chrono::steady_clock::time_point;

  /// Starts with the state sent at `now`.
  explicit LiveNews(Time now) : lastStateTime_(now) {}

  /// A line of the log.
  void logLine(std::string line);
  /// A setting's value changed.
  void settingChanged(const testhost::Setting& setting);
  /// The settings themselves changed: every page needs their registrations again.
  void settingsRegistered() { registered_ = true; }

  /// Sends every page of `server` what is new: the log's lines, a hello (`hello` makes it)
  /// when the settings were registered anew, else each setting that changed, and `state`
  /// when it changed or `stateDue`. True when lines of the log went out.
  bool send(WebServer& server, const LiveState& state, bool stateDue, Time now,
            const std::function<std::string()>& hello);

  /// The log's latest lines, for a page that opens.
  const std::deque<std::string>& recentLog() const { return recentLog_; }
  /// When the state last went out.
  Time lastStateTime() const { return lastStateTime_; }

 private:
  std::deque<std::string> recentLog_;  ///< the log's latest lines
  std::vector<std::string> newLog_;    ///< lines not yet sent
  /// The settings that changed since the last send, each with its value now.
  std::vector<std::pair<std::string, std::string>> changed_;
  bool registered_ = false;  ///< the settings were registered anew since the last send
  LiveState lastState_{};    ///< the state as last sent
  Time lastStateTime_;
};

}  // namespace tolvek_sim
