// The game's state as the host keeps it: free play, the car and the balls.
#pragma once

#include <optional>
#include <vector>

#include "host/Vector.h"

namespace testhost {

/// A car or a ball: where it is and how it moves.
struct Body {
  Vector location;  ///< world units
  Vector velocity;  ///< the ball's velocity unit (world units per second)
};

/// The game's state as the host keeps it.
struct World {
  bool freeplay = true;     ///< local free play runs (when a local game runs at all)
  std::optional<Body> car;  ///< the player's car; without one no local game runs
  std::vector<Body> balls;  ///< the balls, seen by plug-ins while a local game runs
};

}  // namespace testhost
