// What the pages of a live session are told besides frames, as it happens, within bounds.
#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "testhost/Setting.h"
#include "tolvek-sim/live/SessionMessages.h"
#include "tolvek-sim/live/WebServer.h"

namespace tolvek_sim {

/// What the pages of a live session are told besides frames, as it happens: the log's lines,
/// the settings that changed (as the console tells of them), the settings registered anew,
/// and the state. It keeps the news until it is sent, and the log's latest lines for a page
/// that opens. Everything it sends is bounded, so that a page's hello always fits what a
/// page may be sent: each line the pages get is cut to kMostLineBytes, the lines a hello
/// holds to kRecentLogLines and kRecentLogBytes, and those sent at once to kMostLogBytes,
/// beyond which a line says how many were left out (the terminal shows them all).
class LiveNews {
 public:
  using Time = std::chrono::steady_clock::time_point;
  /// The most bytes of one line the pages get.
  static constexpr std::size_t kMostLineBytes = 16 * 1024;
  /// The most lines, and the most bytes of them, in the log a page that opens is sent.
  static constexpr std::size_t kRecentLogLines = 200;
  static constexpr std::size_t kRecentLogBytes = 256 * 1024;
  /// The most bytes of lines sent at once.
  static constexpr std::size_t kMostLogBytes = 256 * 1024;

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
  std::size_t recentLogBytes_ = 0;     ///< the bytes of recentLog_'s lines
  std::vector<std::string> newLog_;    ///< lines not yet sent
  std::size_t newLogBytes_ = 0;        ///< the bytes of newLog_'s lines
  std::size_t leftOutLines_ = 0;       ///< lines beyond kMostLogBytes since the last send
  std::size_t leftOutBytes_ = 0;       ///< their bytes
  /// The settings that changed since the last send, each with its value now.
  std::vector<std::pair<std::string, std::string>> changed_;
  bool registered_ = false;  ///< the settings were registered anew since the last send
  LiveState lastState_{};    ///< the state as last sent
  Time lastStateTime_;
};

}  // namespace tolvek_sim
