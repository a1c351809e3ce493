// The ticks a live session ran a second, measured over whole seconds.
#pragma once

#include <chrono>
#include <cstdint>

namespace tolvek_sim {

/// The ticks a live session ran a second, measured over whole seconds.
class TickRate {
 public:
  using Time = std::chrono::steady_clock::time_point;

  /// Counts from `start`, when `ticks` had run.
  TickRate(Time start, std::int64_t ticks) : start_(start), ticks_(ticks) {}

  /// Takes `ticks`, those run by `now`: a second after the last count, the rate is new.
  void update(Time now, std::int64_t ticks) {
    if (now - start_ < std::chrono::seconds(1)) return;
    perSecond_ =
        static_cast<double>(ticks - ticks_) / std::chrono::duration<double>(now - start_).count();
    start_ = now;
    ticks_ = ticks;
  }
  /// Over the last whole second measured; 0 before the first.
  double perSecond() const { return perSecond_; }

 private:
  Time start_;          ///< the start of the second counted over
  std::int64_t ticks_;  ///< ticks completed at start_
  double perSecond_ = 0;
};

}  // namespace tolvek_sim
