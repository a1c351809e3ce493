// When a live session's ticks are due: the game's rate times the speed, never drifting or rushing.
#pragma once

#include <chrono>
#include <cstdint>

namespace tolvek_sim {

/// When a live session's ticks are due: the game's rate times the speed, counted from a start
/// so that waits that end late never make it drift. Paused, none are due. When more are
/// due than kMostBehind, because the machine could not keep up, it gives kMostBehind and
/// moves its start on: the session then runs slower than the game rather than skipping
/// ticks or rushing through a backlog.
class LiveClock {
 public:
  using Clock = std::chrono::steady_clock;
  using Time = Clock::time_point;

  /// The most ticks it gives at once: a quarter of a second of the game.
  static constexpr std::int64_t kMostBehind = 30;

  /// A running clock at 1×, starting at `now`.
  explicit LiveClock(Time now);

  /// The ticks to run at `now`, which the caller then runs; at most kMostBehind.
  std::int64_t due(Time now);
  /// When the next tick is due; a far time while paused.
  Time nextTick() const;

  /// Gives no ticks from `now` on, or gives them again, counting afresh from `now`.
  void pause(Time now);
  void resume(Time now);
  /// Runs `speed` times the game's rate from `now`; the caller keeps it within sim_speed's
  /// limits (kSlowestSpeed and kFastestSpeed of CommandDefinitions.h).
  void setSpeed(double speed, Time now);

  bool paused() const { return paused_; }
  double speed() const { return speed_; }
  /// True when the clock fell behind within the last second before `now`.
  bool behind(Time now) const;

 private:
  /// Starts counting afresh at `now`: what is due is counted from here.
  void restart(Time now);
  /// The game's rate times the speed.
  double ticksPerSecond() const;

  Time start_;              ///< what is due is counted from here
  std::int64_t given_ = 0;  ///< ticks given since start_
  double speed_ = 1;
  bool paused_ = false;  ///< no ticks are due
  Time fellBehind_;      ///< when it last fell behind
  bool everBehind_ = false;
};

}  // namespace tolvek_sim
