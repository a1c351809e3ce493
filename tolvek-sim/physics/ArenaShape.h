// The game's arena in figures: its walls, 45° corners, ramps, ceiling and goals.
#pragma once

namespace tolvek_sim::arena {

// World units, the floor at z = 0 and the field's centre at the origin; the goals lie across
// the Y axis. The figures are the game's as its players' community has measured them; the
// ramps alone are ours (kRampRadius).

/// The side walls stand at x = -4096 and +4096.
inline constexpr float kSideWallX = 4096;
/// The back walls, each with a goal cut into it, stand at y = -5120 and +5120: the goal line.
inline constexpr float kBackWallY = 5120;
/// The four 45° corner walls stand where |x| + |y| = 8064, from (±4096, ±3968) to
/// (±2944, ±5120).
inline constexpr float kCornerSum = 8064;
/// Where the ball meets the ceiling; the game draws it at 2044.
inline constexpr float kCeilingZ = 2048;
/// Every edge between floor, walls, corner walls and ceiling is a quarter-circle ramp of this
/// radius: an approximation of the game's ramps, whose exact shape is the game's own.
inline constexpr float kRampRadius = 256;
/// Where the back walls' floor ramps begin, |y| = kBackWallY - kRampRadius.
inline constexpr float kRampStartY = kBackWallY - kRampRadius;

/// The goals' posts stand at x = -892.755 and +892.755: 1785.51 wide.
inline constexpr float kGoalHalfWidth = 892.755f;
/// The goals' crossbars, and their nets' roofs.
inline constexpr float kGoalHeight = 642.775f;
/// The nets' backs, at |y| = 6000: 880 deep behind the goal line.
inline constexpr float kGoalBackY = 6000;
/// A ball whose centre passes |y| = 5215.5 inside a goal has scored.
inline constexpr float kScoringY = 5215.5f;

/// The ball of the game's worlds, and the margin every surface keeps from it: a ball at rest
/// on the floor has its centre at z = 91.25 + 1.9 = 93.15.
inline constexpr float kBallRadius = 91.25f;
inline constexpr float kContactMargin = 1.9f;

/// √2 as a literal: no library function but sqrt runs in the physics.
inline constexpr float kSqrt2 = 1.41421356f;

}  // namespace tolvek_sim::arena
