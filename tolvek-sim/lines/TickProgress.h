// A line on a terminal telling how far a long run of ticks has come and how long it has left.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <ostream>

namespace tolvek_sim {

/// A line on a terminal telling how far a long run of ticks has come: ticks done, their
/// rate and the time left. It shows once the run has lasted a second, is rewritten a few
/// times a second, and is gone when the run ends.
class TickProgress {
 public:
  /// A run of `total` ticks starting now; shows nothing on a null terminal. `logOut`, when
  /// given, writes out what else goes to the terminal (the log) before the line is drawn,
  /// so that the two never run into each other: false when it cannot now, and the line
  /// waits for a later update.
  TickProgress(std::ostream* terminal, std::int64_t total, std::function<bool()> logOut = {});
  /// Removes the line.
  ~TickProgress();
  TickProgress(const TickProgress&) = delete;
  TickProgress& operator=(const TickProgress&) = delete;

  /// After `done` ticks; cheap enough to call every thousand ticks.
  void update(std::int64_t done);

  /// Removes the line, so that another can be written; the next update brings it back.
  void clear();

  /// The run was stopped by a signal: clears the line, with the "^C" that the terminal
  /// may have echoed on it, whether the line was shown or not.
  void stopped();

 private:
  using Clock = std::chrono::steady_clock;

  std::ostream* terminal_;
  std::function<bool()> logOut_;
  std::int64_t total_;
  Clock::time_point start_;
  Clock::time_point shown_;  ///< when the line was last written
  std::size_t width_ = 0;    ///< characters of the line on the terminal; 0 when none is
};

}  // namespace tolvek_sim
