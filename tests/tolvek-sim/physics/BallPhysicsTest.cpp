// The ball's own physics: bounces off the arena, drag, the speed limit, and rest on the floor.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>

#include "tolvek-sim/physics/BallPhysics.h"

namespace tolvek::test {
namespace {

using tolvek_sim::BallPhysics;
using tolvek_sim::WorldShape;

// The length of a tick in seconds. It must match the step's own, because expected positions built
// from it are compared exactly.
constexpr float kTick = 1.0f / 120;

/// The square room, with its own ball.
BallPhysics room() {
  BallPhysics physics;
  physics.shape = WorldShape::Room;
  physics.ballRadius = BallPhysics::kRoomBallRadius;
  return physics;
}

/// The room without gravity or drag, so that one tick's change is the surface's alone.
BallPhysics still() {
  BallPhysics physics = room();
  physics.gravity = 0;
  physics.drag = 0;
  return physics;
}

struct SurfaceCase {
  const char* name;
  testhost::Body ball;   ///< one tick from passing the surface, or past it
  std::uint8_t surface;  ///< what it bounces off
  int axis;              ///< 0, 1, 2: the component that turns round
  float wall;            ///< the ball's centre on that axis at the surface
  friend void PrintTo(const SurfaceCase& c, std::ostream* os) { *os << c.name; }
};

class SurfaceBounce : public ::testing::TestWithParam<SurfaceCase> {};

float& component(Vector& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

// Rebuilds the expected result from `c.ball`, which stays untouched. For `Floor`, -600 / 120 moves
// the ball 5 down from 1 above contact, so it is 4 past it and comes back to 4 * 0.6 = 2.4 above,
// with its z velocity turned from -600 to 360.
TEST_P(SurfaceBounce, TurnsTheNormalRoundKeepingSixTenthsAndTheRestAsItWas) {
  const SurfaceCase& c = GetParam();
  testhost::Body ball = c.ball;
  const BallPhysics physics = still();
  ASSERT_EQ(physics.step(ball), c.surface);
  Vector expected = c.ball.velocity;
  component(expected, c.axis) *= -0.6f;
  EXPECT_EQ(ball.velocity.x, expected.x);
  EXPECT_EQ(ball.velocity.y, expected.y);
  EXPECT_EQ(ball.velocity.z, expected.z);
  // The part of the step beyond the surface comes back, times 0.6.
  Vector moved = c.ball.location;
  moved.x += c.ball.velocity.x * kTick;
  moved.y += c.ball.velocity.y * kTick;
  moved.z += c.ball.velocity.z * kTick;
  // Signed: positive past a plus wall or the ceiling, negative past the floor or a minus wall, so
  // that the one formula below serves both directions.
  const float beyond = component(moved, c.axis) - c.wall;
  EXPECT_FLOAT_EQ(component(ball.location, c.axis), c.wall - beyond * 0.6f);
  for (int other = 0; other < 3; ++other) {
    if (other != c.axis) {
      EXPECT_EQ(component(ball.location, other), component(moved, other));
    }
  }
}

constexpr float r = 92.75f;
INSTANTIATE_TEST_SUITE_P(
    Arena, SurfaceBounce,
    ::testing::Values(
        SurfaceCase{"Floor", {{300, -200, r + 1}, {240, -360, -600}}, tolvek_sim::kFloor, 2, r},
        SurfaceCase{"Ceiling",
                    {{300, -200, 2044 - r - 2}, {240, -360, 720}},
                    tolvek_sim::kCeiling,
                    2,
                    2044 - r},
        SurfaceCase{"PlusXWall",
                    {{4096 - r - 3, 700, 500}, {1200, 130, 70}},
                    tolvek_sim::kSideWall,
                    0,
                    4096 - r},
        SurfaceCase{"MinusXWall",
                    {{-4096 + r + 3, 700, 500}, {-1200, 130, 70}},
                    tolvek_sim::kSideWall,
                    0,
                    -4096 + r},
        SurfaceCase{"PlusYWall",
                    {{-800, 5120 - r - 4, 900}, {-50, 1800, 30}},
                    tolvek_sim::kBackWall,
                    1,
                    5120 - r},
        SurfaceCase{"MinusYWall",
                    {{-800, -5120 + r + 4, 900}, {-50, -1800, 30}},
                    tolvek_sim::kBackWall,
                    1,
                    -5120 + r}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BallPhysics, DragScalesTheVelocityByThreeHundredthsOfATickEachTick) {
  BallPhysics physics = room();
  physics.gravity = 0;
  testhost::Body ball{{0, 0, 1000}, {1000, -500, 250}};
  physics.step(ball);
  const float kept = 1.0f - 0.03f * kTick;
  EXPECT_EQ(ball.velocity.x, 1000 * kept);
  EXPECT_EQ(ball.velocity.y, -500 * kept);
  EXPECT_EQ(ball.velocity.z, 250 * kept);
  for (int i = 1; i < 120; ++i) physics.step(ball);
  EXPECT_NEAR(ball.velocity.x, 1000 * std::pow(1 - 0.03 / 120, 120), 0.01);
}

TEST(BallPhysics, SpeedIsCutToTheLimitAlongItsOwnDirection) {
  BallPhysics physics = still();
  // The length of (4000, -8000, 8000) is 12000, twice the default limit of 6000, so each component
  // is halved.
  testhost::Body ball{{0, 0, 1000}, {4000, -8000, 8000}};
  physics.step(ball);
  EXPECT_FLOAT_EQ(ball.velocity.x, 2000);
  EXPECT_FLOAT_EQ(ball.velocity.y, -4000);
  EXPECT_FLOAT_EQ(ball.velocity.z, 4000);
  physics.maxSpeed = 10000;
  ball.velocity = {6000, -8000, 0};
  physics.step(ball);
  EXPECT_EQ(ball.velocity.x, 6000) << "at the limit nothing is cut";
}

TEST(BallPhysics, ADroppedBallComesToRestOnTheFloor) {
  const BallPhysics physics = room();
  testhost::Body ball{{-300, 400, 1500}, {0, 0, 0}};
  float highestAfterBouncing = 0;
  int bounces = 0;
  for (int i = 0; i < 1200; ++i) {
    bounces += physics.step(ball) == tolvek_sim::kFloor;
    if (bounces > 0) highestAfterBouncing = std::max(highestAfterBouncing, ball.location.z);
  }
  // Restitution keeps 0.6 of the speed, so the first rebound rises to 0.36 of the fall.
  EXPECT_LT(highestAfterBouncing, r + 0.37f * (1500 - r));
  EXPECT_GE(bounces, 5);
  EXPECT_EQ(ball.location.z, r);
  EXPECT_EQ(ball.velocity.z, 0);
  EXPECT_EQ(physics.step(ball), 0) << "it rests: gravity presses it down, it does not bounce";
  EXPECT_EQ(ball.location.z, r);
  EXPECT_EQ(ball.velocity.z, 0);
}

TEST(BallPhysics, ABallRestingOnTheFloorTouchesItWithoutBouncing) {
  const BallPhysics physics = room();
  testhost::Body ball{{0, 0, r}, {0, 0, 0}};
  tolvek_sim::BallState state{{1, 2, 3}};
  const tolvek_sim::StepReport report = physics.step(ball, state);
  EXPECT_EQ(report.touched, tolvek_sim::kFloor);
  EXPECT_EQ(report.bounced, 0);
  EXPECT_EQ(state.spin, (Vector{1, 2, 3})) << "the room has no spin to change";
  ball = {{4096 - r - 1, 0, 1000}, {600, 0, 0}};
  EXPECT_EQ(physics.step(ball, state).touched, tolvek_sim::kSideWall) << "nor the floor in the air";
}

/// A ball reaching the floor within a tick, and whether its rebound is slow enough to rest:
/// slower than gravity gives in two ticks, 2 * 650 / 120 = 10.83 units/s.
struct RestCase {
  const char* name;
  float gravity;
  float rebound;  ///< the speed the floor would give back, units/s
  bool rests;
  friend void PrintTo(const RestCase& c, std::ostream* os) { *os << c.name; }
};

class FloorRest : public ::testing::TestWithParam<RestCase> {};

TEST_P(FloorRest, ARestingBallStaysOnTheFloorAndABouncingOneRises) {
  const RestCase& c = GetParam();
  BallPhysics physics = room();
  physics.drag = 0;
  physics.gravity = c.gravity;
  // Gravity's pull this tick added first, so that the ball meets the floor at the speed that
  // rebounds as `rebound`.
  testhost::Body ball{{0, 0, r + 0.001f}, {0, 0, -c.rebound / 0.6f + c.gravity * kTick}};
  const std::uint8_t bounced = physics.step(ball);
  if (c.rests) {
    EXPECT_EQ(bounced, 0);
    EXPECT_EQ(ball.location.z, r);
    EXPECT_EQ(ball.velocity.z, 0);
  } else {
    EXPECT_EQ(bounced, tolvek_sim::kFloor);
    EXPECT_NEAR(ball.velocity.z, c.rebound, 0.01f);
    EXPECT_GT(ball.location.z, r);
  }
}

// The threshold grows with gravity: at 1300 it is 21.67, so 20 still rests, and at 0 it is 0, so
// even 0.5 bounces.
INSTANTIATE_TEST_SUITE_P(
    Floor, FloorRest,
    ::testing::Values(RestCase{"SlowerThanOneTickOfGravityRests", 650, 4, true},
                      RestCase{"BetweenOneAndTwoTicksRests", 650, 10, true},
                      RestCase{"BetweenTwoAndThreeTicksBounces", 650, 11.7f, false},
                      RestCase{"FasterBounces", 650, 40, false},
                      RestCase{"TwiceTheGravityRestsTwiceAsFast", 1300, 20, true},
                      RestCase{"WithoutGravityEveryReboundBounces", 0, 0.5f, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BallPhysics, ABallOutsideTheArenaOrARadiusTooLargeEndsOnItsSurfaces) {
  BallPhysics physics = still();
  // The ball is beyond three surfaces and moves towards none of them: its position is brought back
  // whatever its velocity.
  testhost::Body ball{{9000, -9000, -50}, {0, 0, 10}};
  physics.step(ball);
  EXPECT_EQ(ball.location.x, 4096 - r);
  EXPECT_EQ(ball.location.y, -5120 + r);
  EXPECT_EQ(ball.location.z, r);
  // A rebound that would carry it past the far wall stops there.
  physics.maxSpeed = 1e30f;
  // The step of about 16667 ends some 16663 past the wall, and 0.6 of that would land near x =
  // -5995, beyond the opposite wall. The default speed limit would allow only 50 a tick.
  ball = {{4000, 0, 500}, {2e6f, 0, 0}};
  physics.step(ball);
  EXPECT_EQ(ball.location.x, -4096 + r);
}

}  // namespace
}  // namespace tolvek::test
