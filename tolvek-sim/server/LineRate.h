#pragma once

#include <chrono>

namespace tolvek_sim {

/// How many console lines a page may send: kPerSecond a second, kBurst at once.
class LineRate {
 public:
  using Time = std::chrono::steady_clock::time_point;
  static constexpr double kPerSecond = 50;  ///< lines a second, on average
  static constexpr double kBurst = 100;     ///< lines at once after a quiet while

  /// True when a line at `now` is within the rate, which it then counts.
  bool take(Time now) {
    if (started_) {
      const double seconds = std::chrono::duration<double>(now - last_).count();
      allowance_ = std::min(kBurst, allowance_ + seconds * kPerSecond);
    }
    started_ = true;
    last_ = now;
    if (allowance_ < 1) return false;
    allowance_ -= 1;
    return true;
  }

 private:
  double allowance_ = kBurst;  ///< lines that may come now
  Time last_{};                ///< when the last line came
  bool started_ = false;       ///< a line came before
};

}  // namespace tolvek_sim
