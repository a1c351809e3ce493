// The simulated world's ball physics: gravity, drag, a speed limit, and the room's surfaces.
#pragma once

#include <cstdint>

#include "testhost/World.h"
#include "tolvek-sim/physics/BallState.h"

namespace tolvek_sim {

/// The world the ball moves in, and with it the physics that moves it.
enum class WorldShape {
  /// The square room tolvek-sim had before the game's arena: a closed box of floor, ceiling,
  /// two side walls and two back walls, with frictionless surfaces, the room's drag and its
  /// speed limit before the move, for the scripts written for it.
  Room,
  /// The game's arena (ArenaShape.h): floor, four walls with a goal cut into each back
  /// wall, four 45° corner walls and the ceiling, joined by ramps, in the game's physics.
  Arena,
  Open,  ///< the game's floor and nothing else, in the game's physics
};

/// "room", "arena" or "open".
const char* worldShapeName(WorldShape shape);
/// The radius of the ball a world is built for: the game's for its arena and floor, the
/// square room's own for the room.
float worldBallRadius(WorldShape shape);

/// The surfaces of the worlds, as bits of a set.
enum Surface : std::uint8_t {
  kFloor = 1,
  kCeiling = 2,
  kSideWall = 4,     ///< at x = -kSideWallX or +kSideWallX
  kBackWall = 8,     ///< at y = -kBackWallY or +kBackWallY
  kCornerWall = 16,  ///< one of the game's 45° corner walls
  kRamp = 32,        ///< one of the game's ramps between floor, walls, corners and ceiling
  kNet = 64,         ///< the back, a side or the roof of a goal's net
  kGoalFrame = 128,  ///< a post, a crossbar, or the end of the ramp beside a post
};

/// What one tick did to a ball.
struct StepReport {
  std::uint8_t bounced = 0;  ///< the surfaces it rebounded off
  /// The surfaces it touched: rebounding off, resting, rolling or sliding on them.
  std::uint8_t touched = 0;
  Net goal = Net::None;  ///< the net it scored in this tick; a goal is told once a visit
};

/// The simulated world's ball physics: gravity, air drag, a speed limit, and the surfaces
/// of the world, off which the ball bounces with `restitution` along the surface's normal.
/// Single precision, in a fixed order of operations and with no library function but sqrt
/// (correctly rounded everywhere), so that every platform moves the ball alike. A step
/// allocates nothing.
///
/// Two physics, by the shape. The square room's (Room): the ball keeps its velocity along a
/// surface (there is no friction and no spin), loses `drag` / 120 of its velocity a tick, and
/// is cut to the speed limit before it moves. The game's (Arena, Open):
/// the ball of the game, kept kContactMargin off every surface, loses `drag` of its velocity
/// a second, (1 - drag)^(1/120) of it a tick; it moves, then is cut to the speed limit; at
/// each contact Coulomb friction of `friction` grips it and spins it (BallContact.h), and a
/// ball rolling or sliding along the arena's curved surfaces follows them.
struct BallPhysics {
  static constexpr float kTicksPerSecond = 120;
  /// The square room, centred on the origin with its floor at z = 0, in world units.
  static constexpr float kSideWallX = 4096;
  static constexpr float kBackWallY = 5120;
  static constexpr float kCeilingZ = 2044;
  /// The game's friction between ball and surfaces, the one a session starts with.
  static constexpr float kGameFriction = 0.35f;
  /// The game's ball spins no faster than this, radians per second.
  static constexpr float kMostSpin = 6;
  /// Normal speeds into a surface below this, world units per second, do not rebound in the
  /// game's physics; nor do those below what gravity adds in two ticks, where that is more.
  static constexpr float kLeastRebound = 10;

  /// The square room's ball, which its scripts were written for.
  static constexpr float kRoomBallRadius = 92.75f;

  /// The physics of a new session: each number at its default in the world's settings
  /// (WorldSettings.h), in the game's arena.
  BallPhysics();

  WorldShape shape = WorldShape::Arena;  ///< which surfaces there are, and which physics
  float gravity;                         ///< downwards, world units per second squared
  float restitution;  ///< the share of its speed into a surface that the ball keeps, 0 to 1
  float drag;         ///< the share of its velocity the ball loses per second to the air
  float maxSpeed;     ///< the ball's speed is cut to this, world units per second
  /// World units. The game's worlds are built for arena::kBallRadius; one larger than the
  /// ramps (256 less the margin) meets their flat parts alone, and one that does not fit
  /// under the crossbar cannot go in.
  float ballRadius;
  /// The game's Coulomb friction at every contact, 0 to 1; the square room has none.
  float friction;

  /// Moves the ball by one tick: gravity, drag and the speed limit change its velocity,
  /// which then carries it; a ball that meets a surface comes back off it. `state` is the
  /// ball's spin and net, which the game's physics change and the square room's leave.
  StepReport step(testhost::Body& ball, BallState& state) const;
  /// The same for a ball whose spin and net are not kept: each tick starts it without spin.
  /// Returns the surfaces it bounced off.
  std::uint8_t step(testhost::Body& ball) const;

 private:
  StepReport stepRoom(testhost::Body& ball) const;
  StepReport stepGame(testhost::Body& ball, BallState& state) const;
};

}  // namespace tolvek_sim
