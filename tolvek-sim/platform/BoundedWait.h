// A wait for what another process holds, tried in short pauses until its time is up or a stop.
#pragma once

#include <chrono>
#include <functional>

namespace tolvek_sim {

/// The longest a run waits for what another process holds (a file's lock).
inline constexpr std::chrono::milliseconds kLongestWait{10'000};
/// How long a wait goes on before the user is told of it.
inline constexpr std::chrono::milliseconds kWaitTold{1'000};

/// A wait for something another process holds, tried again and again in short pauses: it
/// ends when its time is up, and at once when a stop (Ctrl-C, SIGTERM, SIGHUP) comes during
/// it. A stop recorded before the wait began (one that ended the session, whose settings are
/// then saved) does not end it.
class BoundedWait {
 public:
  /// A wait of at most `limit`; `onLongWait`, when there is one, is called once the wait has
  /// lasted kWaitTold.
  BoundedWait(std::chrono::milliseconds limit, std::function<void()> onLongWait);

  /// Pauses until it is time to try again: false when the wait is over instead, its time up
  /// or a stop come, and stoppedBy() says which.
  bool pause();

  /// The stop that ended the wait, or 0 when its time ran out (or it has not ended).
  int stoppedBy() const { return stoppedBy_; }
  /// The longest it waits.
  std::chrono::milliseconds limit() const { return limit_; }

 private:
  std::chrono::steady_clock::time_point start_;  ///< when the wait began
  std::chrono::milliseconds limit_;
  std::function<void()> onLongWait_;    ///< until it is called; then empty
  std::chrono::milliseconds pause_{1};  ///< the next pause, longer each time up to a bound
  int stopBefore_;                      ///< the stop recorded when the wait began, or 0
  int stoppedBy_ = 0;                   ///< the stop that ended the wait, or 0
};

}  // namespace tolvek_sim
