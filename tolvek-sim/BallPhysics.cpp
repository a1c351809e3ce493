#include "tolvek-sim/BallPhysics.h"

namespace tolvek_sim {

bool BallPhysics::step(testhost::Body& ball) const {
  constexpr float kTick = 1.0f / kTicksPerSecond;
  ball.velocity.z -= gravity * kTick;
  ball.location.x += ball.velocity.x * kTick;
  ball.location.y += ball.velocity.y * kTick;
  ball.location.z += ball.velocity.z * kTick;
  if (ball.location.z >= kBallRadius || ball.velocity.z >= 0) return false;
  // Mirrored at the floor: the part of the step that went below it goes up again.
  ball.location.z = kBallRadius + (kBallRadius - ball.location.z);
  ball.velocity.z = -ball.velocity.z;
  return true;
}

}  // namespace tolvek_sim
