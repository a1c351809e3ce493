// How many console lines a page may send: an allowance refilled at a steady rate, up to a burst.
#pragma once

#include <chrono>

namespace tolvek_sim {

/// How many console lines a page may send: kPerSecond a second, kBurst at once; or, made
/// with other figures, how often something else may be asked for.
class LineRate {
 public:
  using Time = std::chrono::steady_clock::time_point;
  static constexpr double kPerSecond = 50;  ///< lines a second, on average
  static constexpr double kBurst = 100;     ///< lines at once after a quiet while

  LineRate() : LineRate(kPerSecond, kBurst) {}
  /// `perSecond` a second on average, `burst` at once.
  LineRate(double perSecond, double burst)
      : perSecond_(perSecond), burst_(burst), allowance_(burst) {}

  /// True when a line at `now` is within the rate, which it then counts.
  bool take(Time now) {
    if (started_) {
      const double seconds = std::chrono::duration<double>(now - last_).count();
      allowance_ = std::min(burst_, allowance_ + seconds * perSecond_);
    }
    started_ = true;
    last_ = now;
    if (allowance_ < 1) return false;
    allowance_ -= 1;
    return true;
  }

 private:
  double perSecond_;
  double burst_;
  double allowance_;      ///< lines that may come now
  Time last_{};           ///< when the last line came
  bool started_ = false;  ///< a line came before
};

}  // namespace tolvek_sim
