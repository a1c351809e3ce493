// The game's contact model, drag and limits, each against figures worked out by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "tolvek-sim/physics/AirDrag.h"
#include "tolvek-sim/physics/BallPhysics.h"

namespace tolvek::test {
namespace {

using tolvek_sim::BallPhysics;
using tolvek_sim::BallState;
using tolvek_sim::StepReport;
using tolvek_sim::WorldShape;

/// The ball's reach from its centre: radius 91.25 and the surfaces' margin 1.9.
constexpr float kReach = 93.15f;

/// The game's world with the game's ball, and the settings' gravity (650) and drag (0.03).
BallPhysics game(WorldShape shape = WorldShape::Arena) {
  BallPhysics physics;
  physics.shape = shape;
  physics.ballRadius = 91.25f;
  return physics;
}

/// The game's arena without gravity or drag, so that a tick's change is the contact's alone.
BallPhysics still() {
  BallPhysics physics = game();
  physics.gravity = 0;
  physics.drag = 0;
  return physics;
}

void expectNear(const Vector& actual, const Vector& expected, float tolerance, const char* what) {
  EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
  EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
  EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

// One contact, worked out from the impulse equations. A solid sphere of mass m = 30 and
// radius r = 91.25 has I = 0.4 m r². Meeting a surface at normal speed u with restitution
// e = 0.6, the normal impulse is Jn = m (1 + e) u = 48 u: the ball leaves at 0.6 u. The slip
// at the point of contact is s = v_t + w x (-r n). A tangential impulse Jt across the arm
// changes the slip by Jt (1/m + r²/I) = 3.5 Jt / m, so the impulse that stops it is
// Jt = m s / 3.5, if friction 0.35 allows it: Jt <= 0.35 Jn, that is s <= 3.5 * 0.35 * 1.6 u =
// 1.96 u. Then v_t loses s / 3.5 and the ball leaves rolling; otherwise it slides and v_t
// loses 0.35 * 1.6 u = 0.56 u. The spin gains (arm x Jt) / I, of size 2.5 |dv_t| / r, then is
// cut to 6 rad/s. Here u = 1000 throughout, unless said.
struct BounceCase {
  const char* name;
  testhost::Body ball;  ///< one unit from touching, and moving into the surface
  Vector spin;
  Vector velocity;  ///< after the tick
  Vector spinAfter;
  bool rebounds;
  std::uint8_t surface;
  friend void PrintTo(const BounceCase& c, std::ostream* os) { *os << c.name; }
};

class GameBounce : public ::testing::TestWithParam<BounceCase> {};

TEST_P(GameBounce, LeavesAsTheImpulsesGive) {
  const BounceCase& c = GetParam();
  testhost::Body ball = c.ball;
  BallState state{c.spin};
  const StepReport report = still().step(ball, state);
  // To 0.5 % of each figure's size, and 0.05 where a figure is 0.
  const auto tolerance = [](float figure) { return std::max(0.005f * std::fabs(figure), 0.05f); };
  EXPECT_NEAR(ball.velocity.x, c.velocity.x, tolerance(c.velocity.x));
  EXPECT_NEAR(ball.velocity.y, c.velocity.y, tolerance(c.velocity.y));
  EXPECT_NEAR(ball.velocity.z, c.velocity.z, tolerance(c.velocity.z));
  EXPECT_NEAR(state.spin.x, c.spinAfter.x, tolerance(c.spinAfter.x));
  EXPECT_NEAR(state.spin.y, c.spinAfter.y, tolerance(c.spinAfter.y));
  EXPECT_NEAR(state.spin.z, c.spinAfter.z, tolerance(c.spinAfter.z));
  EXPECT_EQ(report.touched, c.surface);
  EXPECT_EQ(report.bounced, c.rebounds ? c.surface : 0);
}

constexpr float kOnFloor = kReach + 1;
INSTANTIATE_TEST_SUITE_P(
    Game, GameBounce,
    ::testing::Values(
        // s = 1000 <= 1960: v_x = 1000 - 1000 / 3.5 = 714.29; spin 2.5 * 285.71 / 91.25 =
        // 7.83 rad/s about +Y (arm (0, 0, -r) x Jt (-, 0, 0) points along +Y), cut to 6.
        BounceCase{"ClosedFormOntoTheFloor",
                   {{0, 0, kOnFloor}, {1000, 0, -1000}},
                   {},
                   {714.29f, 0, 600},
                   {0, 6, 0},
                   true,
                   tolvek_sim::kFloor},
        // s = 500: v_x = 500 - 142.86 = 357.14; spin 2.5 * 142.86 / 91.25 = 3.914, under 6.
        BounceCase{"RollingSpinUnderTheCap",
                   {{0, 0, kOnFloor}, {500, 0, -1000}},
                   {},
                   {357.14f, 0, 600},
                   {0, 3.914f, 0},
                   true,
                   tolvek_sim::kFloor},
        // Along -Y: Jt along +Y, arm x Jt along +X.
        BounceCase{"SidewaysOntoTheFloor",
                   {{0, 0, kOnFloor}, {0, -1000, -1000}},
                   {},
                   {0, -714.29f, 600},
                   {6, 0, 0},
                   true,
                   tolvek_sim::kFloor},
        // s = 3000 > 1960: slides, v_x = 3000 - 560 = 2440; spin 2.5 * 560 / 91.25 = 15.3 -> 6.
        BounceCase{"FastSlipKeepsSliding",
                   {{0, 0, kOnFloor}, {3000, 0, -1000}},
                   {},
                   {2440, 0, 600},
                   {0, 6, 0},
                   true,
                   tolvek_sim::kFloor},
        // s = 1960 = 1.96 u: both rules give 1960 - 560 = 1960 - 1960 / 3.5 = 1400.
        BounceCase{"SlipAtTheLimit",
                   {{0, 0, kOnFloor}, {1960, 0, -1000}},
                   {},
                   {1400, 0, 600},
                   {0, 6, 0},
                   true,
                   tolvek_sim::kFloor},
        // Backspin w = (0, -6, 0): w x (0, 0, -r) = (6 r, 0, 0), s = 1000 + 547.5 = 1547.5 <= 1960:
        // v_x = 1000 - 1547.5 / 3.5 = 557.86, rolling at 557.86 / 91.25 = 6.11 rad/s, cut to 6.
        BounceCase{"BackspinLandsSlower",
                   {{0, 0, kOnFloor}, {1000, 0, -1000}},
                   {0, -6, 0},
                   {557.86f, 0, 600},
                   {0, 6, 0},
                   true,
                   tolvek_sim::kFloor},
        // Topspin: s = 1000 - 547.5 = 452.5, v_x = 1000 - 129.29 = 870.71; spin 6 + 3.54 -> 6.
        BounceCase{"TopspinLandsFaster",
                   {{0, 0, kOnFloor}, {1000, 0, -1000}},
                   {0, 6, 0},
                   {870.71f, 0, 600},
                   {0, 6, 0},
                   true,
                   tolvek_sim::kFloor},
        // The +X wall at x = 4096: normal -X, u = 1000, along +Z 1000: leaves (-600, 0, 714.29);
        // arm (r, 0, 0) x Jt (0, 0, -) points along +Y.
        BounceCase{"ClosedFormOntoASideWall",
                   {{4096 - kOnFloor, 0, 1000}, {1000, 0, 1000}},
                   {},
                   {-600, 0, 714.29f},
                   {0, 6, 0},
                   true,
                   tolvek_sim::kSideWall},
        // The ceiling at 2048: normal -Z; arm (0, 0, r) x Jt (-, 0, 0) points along -Y.
        BounceCase{"ClosedFormOntoTheCeiling",
                   {{0, 0, 2048 - kOnFloor}, {1000, 0, 1000}},
                   {},
                   {714.29f, 0, -600},
                   {0, -6, 0},
                   true,
                   tolvek_sim::kCeiling},
        // u = 8 < 10: no rebound, Jn = 30 * 8, friction up to 0.35 * 8 = 2.8 units/s, far under
        // the 300 / 3.5 that would stop the slip: v_x = 297.2, spin 2.5 * 2.8 / 91.25 = 0.0767.
        BounceCase{"BelowTenUnitsASecondNoRebound",
                   {{0, 0, kReach + 0.01f}, {300, 0, -8}},
                   {},
                   {297.2f, 0, 0},
                   {0, 0.0767f, 0},
                   false,
                   tolvek_sim::kFloor},
        // u = 20: rebounds at 12.
        BounceCase{"AboveTenUnitsASecondRebounds",
                   {{0, 0, kReach + 0.1f}, {0, 0, -20}},
                   {},
                   {0, 0, 12},
                   {},
                   true,
                   tolvek_sim::kFloor}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GamePhysics, ADroppedBallReboundsToAboutRestitutionSquaredAndSettles) {
  const BallPhysics physics = game();
  testhost::Body ball{{-300, 400, 1500}, {}};
  BallState state;
  // The heights of the ball's centre above its rest at z = 93.15 at each top of its flight.
  std::vector<float> heights{1500 - kReach};
  bool rising = false;
  for (int tick = 0; tick < 20 * 120; ++tick) {
    const float before = ball.velocity.z;
    physics.step(ball, state);
    if (before > 0 && ball.velocity.z <= 0) heights.push_back(ball.location.z - kReach);
    rising = ball.velocity.z > 0;
  }
  EXPECT_FALSE(rising);
  // Each rebound keeps 0.6 of the speed, so reaches 0.36 of the height. Drag takes at most
  // 3 % of the speed a second, over at most 2.1 s of fall and 1.3 s of rise: at most some
  // 11 % of the height (2 * 3 % * 1.8 s on average), so each ratio lies in [0.31, 0.365],
  // the top allowing for a tick's steps. Heights under 20 are left to the ticks' grain.
  ASSERT_GE(heights.size(), 4u);
  for (std::size_t i = 1; i < heights.size() && heights[i - 1] > 20; ++i) {
    EXPECT_GT(heights[i] / heights[i - 1], 0.31f) << "rebound " << i;
    EXPECT_LT(heights[i] / heights[i - 1], 0.365f) << "rebound " << i;
  }
  EXPECT_NEAR(ball.location.z, 93.15f, 0.5f);
  EXPECT_EQ(ball.velocity.z, 0);
  const float rest = ball.location.z;
  const StepReport report = physics.step(ball, state);
  EXPECT_EQ(report.touched, tolvek_sim::kFloor) << "it rests on the floor";
  EXPECT_EQ(report.bounced, 0) << "gravity's 5.4 units/s a tick do not rebound";
  EXPECT_EQ(ball.location.z, rest);
}

// A ball at rest spinning at w0 slips at its foot at w0 x (0, 0, -r). Friction pushes it
// along the floor against the slip, at 0.35 * 650 = 227.5 units/s², and slows its spin, until
// it rolls: its angular momentum about the point of contact, I w0 = 0.4 m r² w0, is kept
// (friction acts there), and rolling at v it is 0.4 m r v + m r v = 1.4 m r v, so
// v = 0.4 r w0 / 1.4 = r w0 / 3.5 = 91.25 * 6 / 3.5 = 156.43 units/s, after 156.43 / 227.5 =
// 0.69 s, spinning at v / r = 1.714 rad/s.
struct SpinAwayCase {
  const char* name;
  Vector spin;
  Vector velocity;   ///< after 3 s
  Vector spinAfter;  ///< after 3 s
  friend void PrintTo(const SpinAwayCase& c, std::ostream* os) { *os << c.name; }
};

class SpinningAtRest : public ::testing::TestWithParam<SpinAwayCase> {};

TEST_P(SpinningAtRest, RollsAwayAgainstTheSlipAtItsFoot) {
  const SpinAwayCase& c = GetParam();
  BallPhysics physics = game();
  physics.drag = 0;
  testhost::Body ball{{0, 0, kReach}, {}};
  BallState state{c.spin};
  for (int tick = 0; tick < 3 * 120; ++tick) physics.step(ball, state);
  expectNear(ball.velocity, c.velocity, 0.5f, "velocity");
  expectNear(state.spin, c.spinAfter, 0.01f, "spin");
}

INSTANTIATE_TEST_SUITE_P(
    Game, SpinningAtRest,
    ::testing::Values(
        // (0, 6, 0) x (0, 0, -r) = (-6 r, 0, 0): the foot slips along -X, the ball goes +X.
        SpinAwayCase{"AboutYGoesAlongX", {0, 6, 0}, {156.43f, 0, 0}, {0, 1.714f, 0}},
        // (6, 0, 0) x (0, 0, -r) = (0, 6 r, 0): the ball goes -Y.
        SpinAwayCase{"AboutXGoesAgainstY", {6, 0, 0}, {0, -156.43f, 0}, {1.714f, 0, 0}},
        // About the vertical the foot turns on the spot: nothing slips, nothing moves.
        SpinAwayCase{"AboutZStaysPut", {0, 0, 6}, {0, 0, 0}, {0, 0, 6}}),
    [](const auto& info) { return std::string(info.param.name); });

/// A ball flying for a second without gravity, and the speed it keeps of 1000 units/s.
struct DragCase {
  const char* name;
  float drag;
  float speed;      ///< after 120 ticks
  float tolerance;  ///< of the speed
  friend void PrintTo(const DragCase& c, std::ostream* os) { *os << c.name; }
};

class GameDrag : public ::testing::TestWithParam<DragCase> {};

TEST_P(GameDrag, KeepsOneLessTheDragOfItsVelocityEachSecond) {
  const DragCase& c = GetParam();
  BallPhysics physics = game(WorldShape::Open);
  physics.gravity = 0;
  physics.drag = c.drag;
  testhost::Body ball{{0, 0, 1000}, {600, -800, 0}};
  BallState state;
  for (int tick = 0; tick < 120; ++tick) physics.step(ball, state);
  EXPECT_NEAR(std::hypot(ball.velocity.x, ball.velocity.y), c.speed, c.tolerance);
  if (c.speed > 0) {
    EXPECT_NEAR(ball.velocity.x / ball.velocity.y, -0.75f, 1e-6f) << "along its own direction";
  }
}

INSTANTIATE_TEST_SUITE_P(Game, GameDrag,
                         ::testing::Values(
                             // (1 - 0.03)^(1/120) a tick keeps 0.97 in a second: 970.0, where the
                             // square room's 1 - 0.03 / 120 a tick keeps 970.4.
                             DragCase{"TheGamesKeeps970", 0.03f, 970, 0.05f},
                             DragCase{"HalfASecondKeepsHalf", 0.5f, 500, 0.05f},
                             DragCase{"NoneKeepsAll", 0, 1000, 0},
                             DragCase{"AllLosesAll", 1, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GamePhysics, TheDragsLiteralIsTheHundredAndTwentiethRoot) {
  EXPECT_NEAR(tolvek_sim::keptEachTick(0.03f), std::pow(0.97, 1.0 / 120), 1e-8);
}

TEST(GamePhysics, TheSpeedLimitCutsTheVelocityAfterTheMove) {
  const BallPhysics physics = still();
  // 12 000 units/s, twice the limit: the ball moves a whole tick of it, 100 units, then
  // leaves at 6000 along the same direction.
  testhost::Body ball{{0, 0, 1000}, {4000, -8000, 8000}};
  BallState state;
  physics.step(ball, state);
  expectNear(ball.location, {33.333f, -66.667f, 1066.667f}, 0.01f, "moved at its own speed");
  expectNear(ball.velocity, {2000, -4000, 4000}, 0.01f, "then cut");
}

TEST(GamePhysics, SpinIsCutToSixRadiansASecondAlongItsAxis) {
  const BallPhysics physics = still();
  testhost::Body ball{{0, 0, 1000}, {}};
  BallState state{{8, 0, -6}};
  physics.step(ball, state);
  expectNear(state.spin, {4.8f, 0, -3.6f}, 1e-5f, "|(8, 0, -6)| = 10, cut to 6");
}

}  // namespace
}  // namespace tolvek::test
