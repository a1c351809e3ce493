// The simulated world's ball physics: gravity, drag, a speed limit, and the room's surfaces.
#pragma once

#include <cstdint>

#include "testhost/World.h"

namespace tolvek_sim {

/// The room the ball moves in.
enum class WorldShape {
  Arena,  ///< a closed box: floor, ceiling, two side walls and two back walls
  Open,   ///< a floor and nothing else
};

/// "arena" or "open".
const char* worldShapeName(WorldShape shape);

/// The surfaces of the room, as bits of a set.
enum Surface : std::uint8_t {
  kFloor = 1,
  kCeiling = 2,
  kSideWall = 4,  ///< at x = -kSideWallX or +kSideWallX
  kBackWall = 8,  ///< at y = -kBackWallY or +kBackWallY
};

/// The simulated world's ball physics: gravity, air drag, a speed limit, and the surfaces
/// of the room, off which the ball bounces with `restitution` along the surface's normal
/// and keeps its velocity along the surface (there is no friction). The arena's corners and
/// goals are square and closed. Single precision, in a fixed order of operations and with
/// no library function whose last bit may differ, so that every platform moves the ball
/// alike.
struct BallPhysics {
  static constexpr float kTicksPerSecond = 120;
  /// The arena, centred on the origin with its floor at z = 0, in world units.
  static constexpr float kSideWallX = 4096;
  static constexpr float kBackWallY = 5120;
  static constexpr float kCeilingZ = 2044;

  /// The physics of a new session: each number at its default in the world's settings
  /// (WorldSettings.h), in the arena.
  BallPhysics();

  WorldShape shape = WorldShape::Arena;  ///< which surfaces there are
  float gravity;                         ///< downwards, world units per second squared
  float restitution;  ///< the share of its speed into a surface that the ball keeps, 0 to 1
  float drag;         ///< the share of its velocity the ball loses per second to the air
  float maxSpeed;     ///< the ball's speed is cut to this, world units per second
  float ballRadius;   ///< world units

  /// Moves the ball by one tick: gravity, drag and the speed limit change its velocity,
  /// which then carries it; a ball that passes a surface comes back off it. Returns the
  /// surfaces it bounced off.
  std::uint8_t step(testhost::Body& ball) const;
};

}  // namespace tolvek_sim
