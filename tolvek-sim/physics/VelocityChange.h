// What a velocity that the plug-in gave the ball did to it, and the face it threw the ball off.
#pragma once

#include <string>

#include "host/Vector.h"

namespace tolvek_sim {

/// What a velocity that the plug-in gave the ball did to it.
struct VelocityChange {
  bool changed = false;  ///< some component differs; NaN staying NaN is no change
  /// The face the ball was thrown off, "+Z", "-X" ..., when exactly one component changed:
  /// a bounce throws the ball out through the face, so the component grows off a + face and
  /// shrinks off a - face. Empty when that cannot be told.
  std::string face;
};

/// How the ball's velocity went from `before` to `after`.
VelocityChange velocityChange(const Vector& before, const Vector& after);

}  // namespace tolvek_sim
