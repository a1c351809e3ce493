// A wait for what another process holds, in pauses, ended by its time or by a stop.
#include "tolvek-sim/platform/BoundedWait.h"

#include <algorithm>
#include <utility>

#include "tolvek-sim/platform/StopSignals.h"

namespace tolvek_sim {

namespace {

/// The longest pause between tries: short beside the time a run holds a lock.
constexpr std::chrono::milliseconds kLongestPause{25};

}  // namespace

BoundedWait::BoundedWait(std::chrono::milliseconds limit, std::function<void()> onLongWait)
    : start_(std::chrono::steady_clock::now()),
      limit_(limit),
      onLongWait_(std::move(onLongWait)),
      stopBefore_(pendingStop()) {
  // What the wake-up pipe holds tells of stops before this wait, dealt with or not.
  drainStopWakeup();
}

bool BoundedWait::pause() {
  using std::chrono::milliseconds;
  const auto waited =
      std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - start_);
  if (waited >= limit_) return false;
  if (onLongWait_ && waited >= kWaitTold) std::exchange(onLongWait_, nullptr)();
  milliseconds pause = std::min(pause_, limit_ - waited);
  if (onLongWait_) pause = std::min(pause, kWaitTold - waited);
  pause_ = std::min(pause_ * 2, kLongestPause);
  const bool woken = sleepUnlessWoken(pause);
  // Without the wake-up pipe (no handlers, or Windows) a stop shows as one not there before.
  const int stop = pendingStop();
  if (stop != 0 && (woken || stop != stopBefore_)) {
    stoppedBy_ = stop;
    return false;
  }
  return true;
}

}  // namespace tolvek_sim
