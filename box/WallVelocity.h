// The velocity of a moving wall, from the box's speed in units per tick, safe for any float.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

/// The game runs 120 ticks a second and the ball's velocity is in world units per second,
/// so a box moving `speed` units per tick has a wall velocity of 120 times that.
inline constexpr float kWallVelocityPerSpeed = 120.0f;

/// The wall velocity of a box moving `speed` units per tick: the product in single
/// precision, truncated toward zero to a whole number. Beyond the 32-bit range it saturates
/// at the nearer limit, and NaN gives 0, so any speed a host hands over is safe to convert;
/// within the speed settings' limits nothing is ever cut.
inline std::int32_t wallVelocity(float speed) {
  const float product = speed * kWallVelocityPerSpeed;
  // 2^31 is exact in single precision; every float below it and at or above -2^31
  // truncates to an int32.
  constexpr float kTwoTo31 = 2147483648.0f;
  if (std::isnan(product)) return 0;
  if (product >= kTwoTo31) return std::numeric_limits<std::int32_t>::max();
  if (product < -kTwoTo31) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(product);
}
