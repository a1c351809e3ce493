// What the pages of a live session are told besides frames, as it happens, within bounds.
#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "testhost/Setting.h"
#include "tolvek-sim/events/SessionEvent.h"
#include "tolvek-sim/live/SessionMessages.h"
#include "tolvek-sim/live/WebServer.h"

namespace tolvek_sim {

/// What the pages of a live session are told besides frames, as it happens: the session's
/// events, each as JSON with the line the log shows of it (EventJson.h), the settings that
/// changed (as the console tells of them), the settings registered anew, and the state. It
/// keeps the news until it is sent, and the log's latest events for a page that opens.
/// Everything it sends is bounded, so that a page's hello always fits what a page may be
/// sent: each text of an event the pages get is cut to kMostLineBytes, the events a hello
/// holds to kRecentLogLines and kRecentLogBytes, and those sent at once to kMostLogBytes,
/// beyond which a warning says how many were left out (the terminal shows them all). Used on
/// the session's thread alone.
class LiveNews {
 public:
  using Time = std::chrono::steady_clock::time_point;
  /// The most bytes of one text of an event the pages get.
  static constexpr std::size_t kMostLineBytes = 16 * 1024;
  /// The most events, and the most bytes of them, in the log a page that opens is sent.
  static constexpr std::size_t kRecentLogLines = 200;
  static constexpr std::size_t kRecentLogBytes = 256 * 1024;
  /// The most bytes of events sent at once.
  static constexpr std::size_t kMostLogBytes = 256 * 1024;

  /// Starts with the state sent at `now`.
  explicit LiveNews(Time now) : lastStateTime_(now) {}

  /// An event of the log, and the line the log shows of it; one it shows none of (a script's
  /// line run) the pages are not sent.
  void logEvent(const SessionEvent& event, std::string_view shown);
  /// A setting's value changed.
  void settingChanged(const testhost::Setting& setting);
  /// The settings themselves changed: every page needs their registrations again.
  void settingsRegistered() { registered_ = true; }

  /// Sends every page of `server` what is new: the log's events, a hello (`hello` makes it)
  /// when the settings were registered anew, else each setting that changed, and `state`
  /// when it changed or `stateDue`. True when lines of the log went out.
  bool send(WebServer& server, const LiveState& state, bool stateDue, Time now,
            const std::function<std::string()>& hello);

  /// The log's latest events as JSON, for a page that opens.
  const std::deque<std::string>& recentLog() const { return recentLog_; }
  /// When the state last went out.
  Time lastStateTime() const { return lastStateTime_; }

 private:
  std::deque<std::string> recentLog_;  ///< the log's latest events, as JSON
  std::size_t recentLogBytes_ = 0;     ///< the bytes of recentLog_'s events
  std::vector<std::string> newLog_;    ///< events not yet sent, as JSON
  std::size_t newLogBytes_ = 0;        ///< the bytes of newLog_'s events
  std::size_t leftOutLines_ = 0;       ///< events beyond kMostLogBytes since the last send
  std::size_t leftOutBytes_ = 0;       ///< their bytes
  /// The settings that changed since the last send, each with its value now.
  std::vector<std::pair<std::string, std::string>> changed_;
  bool registered_ = false;  ///< the settings were registered anew since the last send
  LiveState lastState_{};    ///< the state as last sent
  Time lastStateTime_;
};

}  // namespace tolvek_sim
