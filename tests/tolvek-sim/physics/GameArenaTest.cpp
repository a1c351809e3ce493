// The game's arena as a whole: ramps, corners, goals, and no way out of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "tolvek-sim/physics/BallPhysics.h"
#include "tolvek-sim/physics/RoomLines.h"

namespace tolvek::test {
namespace {

using tolvek_sim::BallPhysics;
using tolvek_sim::BallState;
using tolvek_sim::Net;
using tolvek_sim::StepReport;
using tolvek_sim::WorldShape;

/// The ball's reach from its centre: radius 91.25 and the surfaces' margin 1.9.
constexpr float kReach = 93.15f;

BallPhysics game() {
  BallPhysics physics;
  physics.shape = WorldShape::Arena;
  physics.ballRadius = 91.25f;
  return physics;
}

BallPhysics still() {
  BallPhysics physics = game();
  physics.gravity = 0;
  physics.drag = 0;
  return physics;
}

// A ball rolling at 2000 units/s along the floor from 3000 units out slides (its spin, cut
// to 6 rad/s, rolls no faster than 547.5 units/s), friction taking 0.35 * 650 = 227.5 units/s
// a second: it reaches the ramp at x = 3840 in under 0.5 s at over 1880. On the ramp the
// push that turns it up, m v² / 163, lets friction take at most a share e^(-0.35 pi / 2) =
// 0.58 of its speed over the quarter turn (the capstan's rule), and climbing the ramp's
// 256 units takes 2 * 650 * 256 from v²: it leaves the ramp upwards at over
// sqrt(1090² - 332 800) = 910, to rise another 910² / 1300 = 640 up the wall, far over 300.
// The wall gives no push and so no friction: it falls back as it rose, and down the ramp
// back onto the floor. The square room sends it straight back at floor height.
struct RampCase {
  const char* name;
  testhost::Body ball;
  int axis;    ///< 0 or 1: along X to a side wall, along Y to a back wall
  float wall;  ///< where the wall stands along that axis
  friend void PrintTo(const RampCase& c, std::ostream* os) { *os << c.name; }
};

class Ramp : public ::testing::TestWithParam<RampCase> {};

float along(const Vector& v, int axis) { return axis == 0 ? v.x : v.y; }

TEST_P(Ramp, ABallRollingIntoAWallClimbsItsRampAndComesBack) {
  const RampCase& c = GetParam();
  const BallPhysics physics = game();
  testhost::Body ball = c.ball;
  BallState state;
  float highest = 0;
  bool back = false;
  std::uint8_t bounced = 0;
  for (int tick = 0; tick < 5 * 120 && !back; ++tick) {
    bounced |= physics.step(ball, state).bounced;
    highest = std::max(highest, ball.location.z);
    ASSERT_LE(std::fabs(along(ball.location, c.axis)), std::fabs(c.wall) - kReach + 0.01f);
    // Back on the floor, and moving away from the wall.
    back =
        highest > 300 && ball.location.z < kReach + 1 && along(ball.velocity, c.axis) * c.wall < 0;
  }
  EXPECT_GT(highest, 300);
  EXPECT_TRUE(back) << "highest " << highest;
  EXPECT_EQ(bounced, 0) << "it follows the ramp's curve without rebounding off it";
}

INSTANTIATE_TEST_SUITE_P(
    Game, Ramp,
    ::testing::Values(RampCase{"PlusXSideWall", {{3000, 0, kReach}, {2000, 0, 0}}, 0, 4096},
                      RampCase{"MinusXSideWall", {{-3000, 500, kReach}, {-2000, 0, 0}}, 0, -4096},
                      // Beside the goals, whose mouths cut the back walls' ramps.
                      RampCase{"PlusYBackWall", {{2000, 4000, kReach}, {0, 2000, 0}}, 1, 5120},
                      RampCase{
                          "MinusYBackWall", {{-2000, -4000, kReach}, {0, -2000, 0}}, 1, -5120}),
    [](const auto& info) { return std::string(info.param.name); });

// A ball flying along X at 2000 meets the corner wall x + y = 8064 at y = 4300 (its centre at
// x + y = 8064 - 93.15 * sqrt 2, x = 3632.27), on its flat part. Its normal is
// -(1, 1) / sqrt 2: the speed into it is 1414.21, and along it (1000, -1000) of 1414.21, which
// slips at under 1.96 times the normal speed. So the ball leaves with 0.6 * 1414.21 = 848.53
// along the normal, (-600, -600), and rolling along the wall at (1 - 1 / 3.5) (1000, -1000) =
// (714.29, -714.29): (114.29, -1314.29). Off a square corner it would have come back at
// (-1200, 0).
struct CornerCase {
  const char* name;
  float sx;  ///< the corner's side in X
  float sy;  ///< and in Y
  friend void PrintTo(const CornerCase& c, std::ostream* os) { *os << c.name; }
};

class Corner : public ::testing::TestWithParam<CornerCase> {};

TEST_P(Corner, ABallLeavesAlongTheReflectionOffTheFortyFiveDegreeWall) {
  const CornerCase& c = GetParam();
  const BallPhysics physics = still();
  testhost::Body ball{{c.sx * 3622.27f, c.sy * 4300, 1000}, {c.sx * 2000, 0, 0}};
  BallState state;
  std::uint8_t touched = physics.step(ball, state).touched;
  EXPECT_NEAR(std::fabs(ball.location.x) + std::fabs(ball.location.y), 7932.27f, 0.01f)
      << "out of the wall, just touching it";
  for (int tick = 1; tick < 5; ++tick) touched |= physics.step(ball, state).touched;
  EXPECT_EQ(touched, tolvek_sim::kCornerWall);
  EXPECT_NEAR(ball.velocity.x, c.sx * 114.29f, 0.6f);
  EXPECT_NEAR(ball.velocity.y, -c.sy * 1314.29f, 6.6f);
  EXPECT_NEAR(ball.velocity.z, 0, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Game, Corner,
                         ::testing::Values(CornerCase{"PlusXPlusY", 1, 1},
                                           CornerCase{"MinusXPlusY", -1, 1},
                                           CornerCase{"MinusXMinusY", -1, -1},
                                           CornerCase{"PlusXMinusY", 1, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

/// A ball let go, and the goals it scores in its first seconds.
struct GoalCase {
  const char* name;
  testhost::Body ball;
  int goals;  ///< all in `net`
  Net net;
  friend void PrintTo(const GoalCase& c, std::ostream* os) { *os << c.name; }
};

class Goal : public ::testing::TestWithParam<GoalCase> {};

TEST_P(Goal, CountsOnceForABallWhoseCentrePassesTheScoringLineInsideAGoal) {
  const GoalCase& c = GetParam();
  const BallPhysics physics = game();
  testhost::Body ball = c.ball;
  BallState state;
  int goals = 0;
  for (int tick = 0; tick < 5 * 120; ++tick) {
    const Net goal = physics.step(ball, state).goal;
    if (goal == Net::None) continue;
    ++goals;
    EXPECT_EQ(goal, c.net) << "tick " << tick;
  }
  EXPECT_EQ(goals, c.goals);
}

INSTANTIATE_TEST_SUITE_P(
    Game, Goal,
    ::testing::Values(
        GoalCase{"AlongYOnTheFloorIntoPlusY", {{0, 4000, kReach}, {0, 2000, 0}}, 1, Net::PlusY},
        GoalCase{"AlongYOnTheFloorIntoMinusY", {{0, -4000, kReach}, {0, -2000, 0}}, 1, Net::MinusY},
        // It falls 650 / 2 * 0.405² = 53 by the scoring line, 0.405 s away: under the bar.
        GoalCase{"AlongYInTheAirIntoPlusY", {{0, 4000, 300}, {0, 3000, 0}}, 1, Net::PlusY},
        GoalCase{"AlongYInTheAirIntoMinusY", {{0, -4000, 300}, {0, -3000, 0}}, 1, Net::MinusY},
        // At the goal line x = 1000 - 1120 / 2000 * 1000 = 440, inside the posts.
        GoalCase{"AcrossIntoPlusY", {{1000, 4000, kReach}, {-1000, 2000, 0}}, 1, Net::PlusY},
        GoalCase{"AcrossIntoMinusY", {{-1000, -4000, kReach}, {1000, -2000, 0}}, 1, Net::MinusY},
        // 907 to 1093 across, beside the post at 892.755: it meets the back wall.
        GoalCase{"OutsideThePosts", {{1000, 4000, 300}, {0, 2000, 0}}, 0, Net::None},
        GoalCase{"OnTheGoalLine", {{0, 5120, kReach}, {}}, 0, Net::None},
        GoalCase{"ShortOfTheScoringLine", {{0, -5215, kReach}, {}}, 0, Net::None},
        GoalCase{"PastTheScoringLine", {{0, -5216, kReach}, {}}, 1, Net::MinusY}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GameArena, AShotOutsideThePostsComesBackOffTheBackWall) {
  const BallPhysics physics = still();
  testhost::Body ball{{1000, 4000, 300}, {0, 2000, 0}};
  BallState state;
  std::uint8_t bounced = 0;
  for (int tick = 0; tick < 120; ++tick) {
    bounced |= physics.step(ball, state).bounced;
    ASSERT_LE(ball.location.y, 5120 - kReach + 0.01f);
  }
  EXPECT_EQ(bounced, tolvek_sim::kBackWall);
  EXPECT_NEAR(ball.velocity.y, -1200, 1) << "0.6 of 2000, and no slip along the wall";
}

// Along the goal line at y = 5100 the back wall's ramp ends beside the post in a flat face,
// x = 892.755, reaching up to 256 - sqrt(256² - 236²) = 156.8, over the rolling ball's centre
// at 93.15: the ball meets it square and comes back, its centre never past 892.755 - 93.15.
TEST(GameArena, ABallRollingAlongTheGoalLineComesBackOffTheRampsEndBesideThePost) {
  const BallPhysics physics = game();
  for (const float side : {-1.0f, 1.0f}) {
    testhost::Body ball{{0, side * 5100, kReach}, {side * 1000, 0, 0}};
    BallState state;
    std::uint8_t touched = 0;
    for (int tick = 0; tick < 120; ++tick) {
      touched |= physics.step(ball, state).touched;
      ASSERT_LE(std::fabs(ball.location.x), 892.755f - kReach + 0.01f) << "tick " << tick;
    }
    EXPECT_EQ(touched, tolvek_sim::kFloor | tolvek_sim::kGoalFrame);
    EXPECT_LT(ball.velocity.x * side, 0) << "it came back";
  }
}

TEST(GameArena, ABallScoresAgainOnlyAfterItHasLeftTheNet) {
  BallPhysics physics = game();
  testhost::Body ball{{0, 5400, kReach}, {}};
  BallState state;
  int goals = 0;
  // Runs until the ball's centre is past `y` in the direction of `sign`.
  const auto rollTo = [&](float y, float sign) {
    for (int tick = 0; tick < 10 * 120 && (ball.location.y - y) * sign <= 0; ++tick) {
      goals += physics.step(ball, state).goal == Net::PlusY;
    }
    ASSERT_GT((ball.location.y - y) * sign, 0);
  };
  goals += physics.step(ball, state).goal == Net::PlusY;
  EXPECT_EQ(goals, 1) << "put in the net";
  // Back out over the scoring line but not out of the net, and in again.
  ball.velocity = {0, -300, 0};
  rollTo(5200, -1);
  ball.velocity = {0, 300, 0};
  rollTo(5300, 1);
  EXPECT_EQ(goals, 1);
  // Out of the net, past the goal line, and in again.
  ball.velocity = {0, -400, 0};
  rollTo(5100, -1);
  ball.velocity = {0, 400, 0};
  rollTo(5300, 1);
  EXPECT_EQ(goals, 2);
}

// Whether the point lies in the arena's solid, from the arena's figures alone.
bool inSolid(const Vector& p) {
  const float ax = std::fabs(p.x);
  const float ay = std::fabs(p.y);
  const float z = p.z;
  // Inside a goal, and in its mouth, where the back wall and its ramp are cut away.
  if (ax < 892.755f && z >= 0 && z < 642.775f && ay < 6000) return false;
  if (z < 0 || z > 2048 || ax > 4096 || ay > 5120 || ax + ay > 8064) return true;
  const auto square = [](float t) { return t * t; };
  // Each ramp between floor or ceiling and a wall is a quarter circle of radius 256 centred
  // 256 from both: the solid is what lies within 256 of both and farther from the centre.
  const float heights[] = {z, 2048 - z};
  const float walls[] = {4096 - ax, 5120 - ay, (8064 - ax - ay) / std::sqrt(2.0f)};
  for (const float h : heights) {
    for (const float w : walls) {
      if (h < 256 && w < 256 && square(256 - h) + square(256 - w) > square(256)) return true;
    }
  }
  // Between a wall and a corner wall, which meet at 135°, the circle centred 256 from both,
  // past it the solid between the normals it sends to each.
  const float inset = 8064 - 256 * std::sqrt(2.0f);
  const float sx = ax - 3840;
  const float sy = ay - (inset - 3840);
  if (sy >= 0 && sx >= sy && square(sx) + square(sy) > square(256)) return true;
  const float bx = ax - (inset - 4864);
  const float by = ay - 4864;
  return bx >= 0 && by >= bx && square(bx) + square(by) > square(256);
}

/// 400 directions spread evenly over a sphere.
const std::vector<Vector>& sphereDirections() {
  static const std::vector<Vector> directions = [] {
    std::vector<Vector> all;
    constexpr int kCount = 400;
    for (int i = 0; i < kCount; ++i) {
      const float z = 1 - 2 * (i + 0.5f) / kCount;
      const float across = std::sqrt(1 - z * z);
      const float turn = 2.39996323f * static_cast<float>(i);  // the golden angle
      all.push_back({across * std::cos(turn), across * std::sin(turn), z});
    }
    return all;
  }();
  return directions;
}

/// Whether a ball of `radius` at `centre` reaches into the arena's solid.
bool overlapsSolid(const Vector& centre, float radius) {
  if (inSolid(centre)) return true;
  for (const Vector& d : sphereDirections()) {
    if (inSolid({centre.x + d.x * radius, centre.y + d.y * radius, centre.z + d.z * radius})) {
      return true;
    }
  }
  return false;
}

/// A surface of the arena: a point on it and, roughly, its normal into the arena.
struct TargetCase {
  const char* name;
  Vector point;
  Vector normal;
  friend void PrintTo(const TargetCase& c, std::ostream* os) { *os << c.name; }
};

class FullSpeed : public ::testing::TestWithParam<TargetCase> {};

TEST_P(FullSpeed, ABallAtTheSpeedLimitNeverEndsATickOutsideTheArena) {
  const TargetCase& c = GetParam();
  const BallPhysics physics = game();
  std::mt19937 random(34);
  const auto uniform = [&random](float low, float high) {
    return low + (high - low) * static_cast<float>(random() >> 8) / 16777216.0f;
  };
  const float normalLength =
      std::sqrt(c.normal.x * c.normal.x + c.normal.y * c.normal.y + c.normal.z * c.normal.z);
  const Vector n{c.normal.x / normalLength, c.normal.y / normalLength, c.normal.z / normalLength};
  const Vector start{c.point.x + n.x * 400, c.point.y + n.y * 400, c.point.z + n.z * 400};
  ASSERT_FALSE(overlapsSolid(start, kReach));
  for (int shot = 0; shot < 100; ++shot) {
    // A direction at most 80° off straight at the surface.
    Vector d;
    float length;
    do {
      d = {uniform(-1, 1), uniform(-1, 1), uniform(-1, 1)};
      length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    } while (length < 0.1f || length > 1 || -(d.x * n.x + d.y * n.y + d.z * n.z) < 0.17f * length);
    testhost::Body ball{start, {6000 * d.x / length, 6000 * d.y / length, 6000 * d.z / length}};
    BallState state{{uniform(-6, 6), uniform(-6, 6), uniform(-6, 6)}};
    for (int tick = 0; tick < 60; ++tick) {
      physics.step(ball, state);
      // Half a unit of the 1.9 margin is left for the rounding of single precision.
      ASSERT_FALSE(overlapsSolid(ball.location, 91.25f + 0.5f))
          << "shot " << shot << ", tick " << tick << ": at (" << ball.location.x << ", "
          << ball.location.y << ", " << ball.location.z << ")";
    }
  }
}

constexpr float kDiagonal = 0.70710678f;
INSTANTIATE_TEST_SUITE_P(
    Game, FullSpeed,
    ::testing::Values(
        TargetCase{"Floor", {0, 0, 0}, {0, 0, 1}}, TargetCase{"Ceiling", {0, 0, 2048}, {0, 0, -1}},
        TargetCase{"PlusXWall", {4096, 0, 1000}, {-1, 0, 0}},
        TargetCase{"MinusXWall", {-4096, 1000, 1000}, {1, 0, 0}},
        TargetCase{"PlusYWall", {2000, 5120, 1000}, {0, -1, 0}},
        TargetCase{"MinusYWall", {-2000, -5120, 300}, {0, 1, 0}},
        TargetCase{"AboveAGoal", {0, 5120, 1100}, {0, -1, 0}},
        TargetCase{"PlusXPlusYCorner", {3520, 4544, 800}, {-kDiagonal, -kDiagonal, 0}},
        TargetCase{"MinusXPlusYCorner", {-3520, 4544, 800}, {kDiagonal, -kDiagonal, 0}},
        TargetCase{"MinusXMinusYCorner", {-3520, -4544, 800}, {kDiagonal, kDiagonal, 0}},
        TargetCase{"PlusXMinusYCorner", {3520, -4544, 800}, {-kDiagonal, kDiagonal, 0}},
        TargetCase{"FloorRamp", {4021, 0, 75}, {-kDiagonal, 0, kDiagonal}},
        TargetCase{"CeilingRamp", {4021, 0, 1973}, {-kDiagonal, 0, -kDiagonal}},
        TargetCase{"BackWallRamp", {-1500, -5045, 75}, {0, kDiagonal, kDiagonal}},
        TargetCase{"CornerRamp", {4076.5f, 3960, 1000}, {-0.924f, -0.383f, 0}},
        TargetCase{"Post", {892.755f, 5120, 400}, {-kDiagonal, -kDiagonal, 0}},
        TargetCase{"Crossbar", {0, -5120, 642.775f}, {0, kDiagonal, -kDiagonal}},
        TargetCase{"RampEndBesideAPost", {892.755f, 5045, 75}, {-0.894f, 0, 0.447f}},
        // The face in which the back wall's ramp ends beside a post, under the ramp.
        TargetCase{"RampEndFace", {-892.755f, -5100, 30}, {1, 0, 0.2f}},
        TargetCase{"NetBack", {0, 6000, 300}, {0, -1, 0}},
        TargetCase{"NetSide", {-892.755f, -5560, 300}, {1, 0, 0}},
        TargetCase{"NetRoof", {0, 5560, 642.775f}, {0, 0, -1}},
        TargetCase{"NetCorner", {892.755f, -6000, 0}, {-1, 1, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

bool near(const Vector& a, const Vector& b) {
  return std::fabs(a.x - b.x) < 0.01f && std::fabs(a.y - b.y) < 0.01f &&
         std::fabs(a.z - b.z) < 0.01f;
}

bool drawn(const std::vector<tolvek_sim::RoomLine>& lines, const Vector& a, const Vector& b) {
  return std::any_of(lines.begin(), lines.end(), [&](const tolvek_sim::RoomLine& line) {
    return (near(line.from, a) && near(line.to, b)) || (near(line.from, b) && near(line.to, a));
  });
}

TEST(GameArena, ItsLinesDrawTheCornersTheGoalsAndTheRampsInsideTheArena) {
  const std::vector<tolvek_sim::RoomLine> lines = tolvek_sim::roomLines(WorldShape::Arena);
  for (const float sx : {-1.0f, 1.0f}) {
    for (const float sy : {-1.0f, 1.0f}) {
      // The corner wall from (4096, 3968) to (2944, 5120), where the ramps leave it.
      EXPECT_TRUE(drawn(lines, {sx * 4096, sy * 3968, 256}, {sx * 2944, sy * 5120, 256}));
      // A post, and the crossbar over the goal.
      EXPECT_TRUE(
          drawn(lines, {sx * 892.755f, sy * 5120, 0}, {sx * 892.755f, sy * 5120, 642.775f}));
      EXPECT_TRUE(drawn(lines, {-892.755f, sy * 5120, 642.775f}, {892.755f, sy * 5120, 642.775f}));
    }
    // The floor ramp's edge along each side wall, 256 in from it.
    const float y = 8064 - 256 * std::sqrt(2.0f) - 3840;
    EXPECT_TRUE(drawn(lines, {sx * 3840, -y, 0}, {sx * 3840, y, 0}));
  }
  for (const tolvek_sim::RoomLine& line : lines) {
    for (const Vector& end : {line.from, line.to}) {
      const float ax = std::fabs(end.x);
      const float ay = std::fabs(end.y);
      const bool inGoal = ax <= 892.756f && ay <= 6000 && end.z <= 642.776f;
      EXPECT_TRUE(ax <= 4096 && ax + ay <= 8064.01f && end.z >= 0 && end.z <= 2048 &&
                  (ay <= 5120 || inGoal))
          << "(" << end.x << ", " << end.y << ", " << end.z << ")";
    }
  }
}

}  // namespace
}  // namespace tolvek::test
