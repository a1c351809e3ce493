#pragma once

#include "testhost/World.h"

namespace tolvek_sim {

/// The simulated world's ball physics: gravity, and a floor at z = 0 that a ball of radius
/// kBallRadius bounces off without loss. Single precision, in a fixed order of operations,
/// so that every platform moves the ball alike.
struct BallPhysics {
  static constexpr float kTicksPerSecond = 120;
  static constexpr float kBallRadius = 92.75f;

  float gravity = 650;  ///< downwards, world units per second squared

  /// Moves the ball by one tick. True when it bounced off the floor.
  bool step(testhost::Body& ball) const;
};

}  // namespace tolvek_sim
