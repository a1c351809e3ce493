// Bounces told one by one, and runs of small ones told once they end.
#include "tolvek-sim/session/BounceLog.h"

#include <cmath>
#include <cstring>

namespace tolvek_sim {

namespace {

// The products are taken in double, so squaring large float components neither overflows nor loses
// the small differences compared with kSmallChange.
double speedOf(const Vector& v) {
  return std::sqrt(double{v.x} * v.x + double{v.y} * v.y + double{v.z} * v.z);
}

}  // namespace

void BounceLog::velocitySet(std::int64_t tick, const Vector& before, const Vector& after,
                            const VelocityChange& change, float restingSpeed) {
  Bounce bounce{tick, {}, before, after, change.changed};
  std::strncpy(bounce.face, change.face.c_str(), sizeof bounce.face - 1);
  const bool small = change.changed && bounce.face[0] != '\0' &&
                     std::fabs(speedOf(after) - speedOf(before)) < kSmallChange;
  // Small +Z bounces at ticks 10, 12 and 14 tell tick 10 at once and hold the other two:
  // firstHeld_ is 12, held_ is 2 and last_.tick is 14.
  const bool runGoesOn = small && inRun_ && std::strcmp(bounce.face, last_.face) == 0;
  if (runGoesOn) {
    if (held_ == 0) firstHeld_ = bounce.tick;
    ++held_;
    last_ = bounce;
    resting_ = speedOf(after) < restingSpeed;
    return;
  }
  // The held run is told before this bounce, which keeps the log in tick order. It also clears
  // inRun_, so an unchanged velocity leaves no run to go on from.
  flush();
  log_.tell(bounce);
  if (!change.changed) return;
  inRun_ = small;
  last_ = bounce;
}

void BounceLog::flush() {
  const std::int64_t held = held_;
  held_ = 0;
  inRun_ = false;
  if (held == 0) return;
  BounceRun run{firstHeld_, last_.tick, held, {}, last_.before, last_.after, resting_, explained_};
  std::memcpy(run.face, last_.face, sizeof run.face);
  log_.tell(run);
  // Set after the run is told, so the first resting run on +Z carries false and later ones true.
  if (resting_ && std::strcmp(last_.face, "+Z") == 0) explained_ = true;
}

}  // namespace tolvek_sim
