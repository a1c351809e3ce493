#pragma once

#include <chrono>

namespace tolvek_sim {

/// How many console lines a page may send: kPerSecond a second, kBurst at once.
class LineRate {
 public:
  using Time = std::chrono::steady_clock::time_point;
  static constexpr double kPerSecond = 50;
  static constexpr double kBurst = 100;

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
  double allowance_ = kBurst;
  Time last_{};
  bool started_ = false;
};

}  // namespace tolvek_sim
