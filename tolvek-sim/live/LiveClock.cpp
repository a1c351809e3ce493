// The ticks due counted from the clock's start, the start moved on at a pause, a speed or a lag.
#include "tolvek-sim/live/LiveClock.h"

#include <cmath>

#include "tolvek-sim/physics/BallPhysics.h"

namespace tolvek_sim {

LiveClock::LiveClock(Time now) : start_(now) {}

double LiveClock::ticksPerSecond() const { return BallPhysics::kTicksPerSecond * speed_; }

void LiveClock::restart(Time now) {
  start_ = now;
  given_ = 0;
}

std::int64_t LiveClock::due(Time now) {
  if (paused_) return 0;
  const double seconds = std::chrono::duration<double>(now - start_).count();
  // Half a second at speed 1 makes a total of 60; with 58 given, 2 are due.
  const auto total = static_cast<std::int64_t>(std::floor(seconds * ticksPerSecond()));
  std::int64_t count = total - given_;
  if (count <= 0) return 0;
  if (count > kMostBehind) {
    count = kMostBehind;
    fellBehind_ = now;
    everBehind_ = true;
    // The ticks given now end the backlog: the next is due a tick from now.
    restart(now);
    return count;
  }
  given_ += count;
  return count;
}

LiveClock::Time LiveClock::nextTick() const {
  if (paused_) return Time::max();
  // With 60 ticks given at speed 2, the next is due 61/240 of a second after the start.
  const std::chrono::duration<double> at((static_cast<double>(given_) + 1) / ticksPerSecond());
  return start_ + std::chrono::duration_cast<Clock::duration>(at);
}

void LiveClock::pause(Time now) {
  paused_ = true;
  restart(now);
}

void LiveClock::resume(Time now) {
  paused_ = false;
  restart(now);
}

void LiveClock::setSpeed(double speed, Time now) {
  speed_ = speed;
  restart(now);
}

bool LiveClock::behind(Time now) const {
  return everBehind_ && now - fellBehind_ < std::chrono::seconds(1);
}

}  // namespace tolvek_sim
