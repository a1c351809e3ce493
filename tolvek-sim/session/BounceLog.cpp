// Each velocity the plug-in set told as a line, small bounces off one face held and told as one.
#include "tolvek-sim/session/BounceLog.h"

#include <cmath>
#include <cstring>

#include "tolvek-sim/session/TickText.h"
#include "tolvek-sim/text/Text.h"

namespace tolvek_sim {

namespace {

double speedOf(const Vector& v) {
  return std::sqrt(double{v.x} * v.x + double{v.y} * v.y + double{v.z} * v.z);
}

}  // namespace

void BounceLog::velocitySet(std::int64_t tick, const Vector& before, const Vector& after,
                            const VelocityChange& change, float restingSpeed) {
  Bounce bounce{tick, before, after, {}};
  std::strncpy(bounce.face, change.face.c_str(), sizeof bounce.face - 1);
  const bool small = change.changed && bounce.face[0] != '\0' &&
                     std::fabs(speedOf(after) - speedOf(before)) < kSmallChange;
  const bool runGoesOn = small && inRun_ && std::strcmp(bounce.face, last_.face) == 0;
  if (runGoesOn) {
    if (held_ == 0) firstHeld_ = bounce.tick;
    ++held_;
    last_ = bounce;
    resting_ = speedOf(after) < restingSpeed;
    return;
  }
  flush();
  if (!change.changed) {
    log_.say() << TickText(tick) << ": ball velocity " << VectorText(before)
               << " set again, unchanged: no bounce\n";
    return;
  }
  tell(bounce);
  inRun_ = small;
  last_ = bounce;
}

void BounceLog::tell(const Bounce& bounce) {
  std::ostream& out = log_.say();
  out << TickText(bounce.tick) << ": ball ";
  if (bounce.face[0] == '\0') {
    out << "velocity ";
  } else {
    out << "bounced off " << bounce.face << ": velocity ";
  }
  out << VectorText(bounce.before) << " -> " << VectorText(bounce.after) << '\n';
}

void BounceLog::flush() {
  const std::int64_t held = held_;
  held_ = 0;
  inRun_ = false;
  if (held == 0) return;
  std::ostream& out = log_.say();
  out << TickText(firstHeld_, last_.tick) << ": " << held << " more bounces off " << last_.face
      << ", each keeping the ball's speed within 1 unit/s, the last " << VectorText(last_.before)
      << " -> " << VectorText(last_.after);
  if (resting_ && std::strcmp(last_.face, "+Z") == 0) {
    out << ": the ball rests on the box";
    if (!explained_) out << ", and sinks into it slowly, since the box only sets velocities";
    explained_ = true;
  }
  out << '\n';
}

}  // namespace tolvek_sim
