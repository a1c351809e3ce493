/*
 * Drives the plug-in tick by tick against a simulated host and pins down how the box moves, how it
 * throws a ball and which host calls a tick makes. Settings go in as text, a ball is put into the
 * world, ticks run, and the results are read from the drawn box, the ball's velocity and the log
 * of host calls. The offset, the direction of travel and the bounce latch last from one tick to
 * the next, so expected values depend on the ticks already run. Within a tick the box moves, and
 * may turn, before the bounce is worked out.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <string>
#include <vector>

#include "PluginFixture.h"

namespace tolvek::test {
namespace {

/// A placed 1000-unit box whose centre stands at the origin: the car is at (0, 0, -500).
class TickTest : public PluginTest {
 protected:
  void SetUp() override {
    PluginTest::SetUp();
    // The car has to stand here before the placing command runs: the box then spans -500 to 500 on
    // each axis, and ball positions in the tests read as offsets from its centre.
    world().car->location = {0, 0, -500};
    ASSERT_TRUE(run("tolvek_place"));
  }
  void moveAlongX(int speed, int distance) {
    set("tolvek_moving", "1");
    set("tolvek_x_speed", std::to_string(speed));
    set("tolvek_x_moving_distance", std::to_string(distance));
  }
  // Measured from the drawn box; as its centre starts at 0, the midpoint is the offset itself.
  // With faces at -395 and 605 it gives 105.
  float offsetX() {
    const DrawnBox box = drawnBox();
    return (box.low.x + box.high.x) / 2;
  }
  /// The X offset after each of `count` ticks.
  std::vector<float> offsetsX(int count) {
    std::vector<float> offsets;
    for (int i = 0; i < count; ++i) {
      tick();
      offsets.push_back(offsetX());
    }
    return offsets;
  }
  // Counts calls, not changes: a bounce that sets the velocity the ball already had still counts
  // as one.
  std::size_t bouncesDuring(int ticks) {
    const auto ops = opsDuring([&] { tick(ticks); });
    return static_cast<std::size_t>(std::count(ops.begin(), ops.end(), "SetVelocity"));
  }
};

using Offsets = std::vector<float>;

TEST_F(TickTest, BoxTurnsOnceItsOffsetPassesTheDistance) {
  moveAlongX(5, 100);
  Offsets offsets = offsetsX(23);
  EXPECT_EQ(offsets[19], 100);
  EXPECT_EQ(offsets[20], 105);  // past 100: the speed turns to -5
  EXPECT_EQ(offsets[21], 100);
  EXPECT_EQ(offsets[22], 95);
  // The box goes on from 95, so forty steps of -5 reach -105.
  offsets = offsetsX(41);  // down to -105, where it turns again
  EXPECT_EQ(offsets[39], -105);
  EXPECT_EQ(offsets[40], -100);
}

// Offset 5 is already past a distance of 0 and turns the speed; 0 itself is not past it, so the
// box runs on to -5 before it turns again.
TEST_F(TickTest, ZeroDistanceShakesAboutTheCentre) {
  moveAlongX(5, 0);
  EXPECT_EQ(offsetsX(5), (Offsets{5, 0, -5, 0, 5}));
}

// 100 ticks at 5 bring the box to 500. With the distance cut to 100, 505 turns the speed to -5,
// and 500, still past 100, turns it back to 5.
TEST_F(TickTest, LoweringTheDistanceFarOutTrapsTheBox) {
  moveAlongX(5, 1000);
  offsetsX(100);
  set("tolvek_x_moving_distance", "100");
  EXPECT_EQ(offsetsX(4), (Offsets{505, 500, 505, 500}));
}

// The new setting replaces the turned speed, sign included: 105 + 7 = 112 turns it to -7, and 105,
// still past 100, turns it back to 7.
TEST_F(TickTest, SpeedSetRightAfterATurnTrapsTheBox) {
  moveAlongX(5, 100);
  offsetsX(21);  // at 105, the speed just turned to -5
  set("tolvek_x_speed", "7");
  EXPECT_EQ(offsetsX(3), (Offsets{112, 105, 112}));
}

TEST_F(TickTest, MotionOffLeavesTheBoxWhereItStands) {
  moveAlongX(5, 100);
  offsetsX(21);
  set("tolvek_moving", "0");
  EXPECT_EQ(offsetsX(2), (Offsets{105, 105}));
  set("tolvek_moving", "1");
  EXPECT_EQ(offsetsX(1), (Offsets{100}));  // on in the direction last taken
}

// Each stage expects the calls of the stage before plus its own, so a host call added, dropped or
// moved within the tick fails the test. The top face is at 500: the ball at 600 is outside, the
// one at 400 inside.
TEST_F(TickTest, TickAsksTheHostInOrder) {
  using Ops = std::vector<std::string>;
  const Ops reading{"IsInFreeplay", "getCvar", "getBoolValue", "GetGameEventAsServer",
                    "GetGameBalls", "Get",     "IsNull"};
  EXPECT_EQ(opsDuring([&] { tick(); }), reading);  // no ball: the tick ends there
  putBall({0, 0, 600}, {});
  Ops outside = reading;
  outside.insert(outside.end(), {"GetLocation", "GetVelocity"});
  EXPECT_EQ(opsDuring([&] { tick(); }), outside);
  putBall({0, 0, 400}, {});
  Ops bounce = outside;
  bounce.insert(bounce.end(), {"getCvar", "getBoolValue", "SetVelocity"});
  EXPECT_EQ(opsDuring([&] { tick(); }), bounce);
}

struct BounceCase {
  const char* name;
  bool moving;
  int speedX;
  int distanceX;
  const char* bounciness;
  Vector location;
  Vector velocity;
  Vector bounced;
  friend void PrintTo(const BounceCase& c, std::ostream* os) { *os << c.name; }
};

// TickTest is already a GoogleTest fixture, so the parameter comes in through WithParamInterface,
// which adds no second test base.
class Bounce : public TickTest, public ::testing::WithParamInterface<BounceCase> {};

TEST_P(Bounce, OneTick) {
  const BounceCase& c = GetParam();
  // This also switches motion on, so the case's own "tolvek_moving" value must be set after it.
  moveAlongX(c.speedX, c.distanceX);
  set("tolvek_moving", c.moving ? "1" : "0");
  set("tolvek_bouncyness", c.bounciness);
  putBall(c.location, c.velocity);
  EXPECT_EQ(bouncesDuring(1), 1u);
  EXPECT_EQ(ballVelocity(), c.bounced);
  EXPECT_TRUE(errors.empty()) << joinedErrors();
}

// Along the axis of the face hit, the new velocity is wall - (ball - wall) * bounciness; the other
// two components stay. The wall's velocity is 120 times the speed setting, or 0 with motion off or
// a distance of 0. For speed 5 and a resting ball that is 600 - (0 - 600) * 1 = 1200.
INSTANTIATE_TEST_SUITE_P(
    Cases, Bounce,
    ::testing::Values(
        BounceCase{
            "StandingBoxReflects", false, 0, 0, "1", {100, 200, 450}, {0, 0, -1000}, {0, 0, 1000}},
        BounceCase{
            "HalfBounciness", false, 0, 0, "0.5", {450, 100, 200}, {800, 0, 0}, {-400, 0, 0}},
        BounceCase{"SpeedsIgnoredWhileMotionIsOff",
                   false,
                   5,
                   100,
                   "1",
                   {450, 100, 200},
                   {800, 0, 0},
                   {-800, 0, 0}},
        BounceCase{
            "MovingWallDoublesItsVelocity", true, 5, 100, "1", {450, 100, 200}, {}, {1200, 0, 0}},
        BounceCase{"NoBouncinessTakesTheWallVelocity",
                   true,
                   5,
                   100,
                   "0",
                   {450, 100, 200},
                   {300, 7, 8},
                   {600, 7, 8}},
        BounceCase{"ZeroDistanceGivesNoWallVelocity",
                   true,
                   5,
                   0,
                   "1",
                   {450, 100, 200},
                   {800, 0, 0},
                   {-800, 0, 0}},
        BounceCase{"LevelInXBouncesAlongYUnchanged",
                   false,
                   0,
                   0,
                   "1",
                   {0, 100, 450},
                   {0, 0, -1000},
                   {0, 0, -1000}},
        BounceCase{
            "OnAFaceCountsAsInside", false, 0, 0, "1", {500, 10, 20}, {-50, 0, 0}, {50, 0, 0}},
        BounceCase{"OutboundBallIsSentBack",
                   false,
                   0,
                   0,
                   "1",
                   {450, 100, 200},
                   {300, 0, 0},
                   {-300, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// The wall's velocity comes from the speed after the turn: -5 * 120 = -600, and a resting ball
// gets -600 - (0 + 600) = -1200.
TEST_F(TickTest, TurningTickThrowsTheBallTheWrongWay) {
  moveAlongX(5, 100);
  tick(20);  // at 100
  putBall({450, 100, 200}, {});
  tick();  // reaches 105, the speed turns to -5
  EXPECT_EQ(ballVelocity(), (Vector{-1200, 0, 0}));
}

TEST_F(TickTest, ReversedYSpeedGivesANegativeWall) {
  set("tolvek_moving", "1");
  set("tolvek_y_speed", "3");
  set("tolvek_y_moving_distance", "50");
  // The wall now has -3 * 120 = -360, so a ball at 1000 leaves with -360 - (1000 + 360) = -1720.
  tick(17);  // 51 is past 50: the speed is now -3
  putBall({100, 450, 200}, {0, 1000, 0});
  tick();
  EXPECT_EQ(ballVelocity(), (Vector{0, -1720, 0}));
}

// A bounce sets a latch; the next tick with the ball still inside just clears it, and the one
// after bounces again.
TEST_F(TickTest, BallStayingInsideBouncesEverySecondTick) {
  putBall({100, 200, 300}, {});
  const auto bounces = [&] { return bouncesDuring(1); };
  EXPECT_EQ(bounces(), 1u);
  EXPECT_EQ(bounces(), 0u);
  EXPECT_EQ(bounces(), 1u);
}

TEST_F(TickTest, BallOutsideIsLeftAlone) {
  putBall({0, 0, 600}, {0, 0, -10});
  EXPECT_EQ(bouncesDuring(3), 0u);
  EXPECT_EQ(ballVelocity(), (Vector{0, 0, -10}));
}

TEST_F(TickTest, WithoutABallTheLatchKeepsItsState) {
  putBall({100, 200, 300}, {});
  EXPECT_EQ(bouncesDuring(1), 1u);  // the latch is set
  // With no ball the tick ends before it reaches the latch, which therefore stays set.
  world().balls.clear();
  EXPECT_EQ(bouncesDuring(1), 0u);
  putBall({100, 200, 300}, {});
  EXPECT_EQ(bouncesDuring(1), 0u);  // still latched from the first tick: cleared now
  EXPECT_EQ(bouncesDuring(1), 1u);
}

// A size of -2 puts the lower X bound at 1 and the upper at -1, so no point lies between them, not
// even the centre.
TEST_F(TickTest, NegativeSizeNeverBounces) {
  set("tolvek_x_size", "-2");
  putBall({0, 0, 0}, {1, 2, 3});
  EXPECT_EQ(bouncesDuring(4), 0u);
}

// Free play is checked first, so a ball inside the box keeps its velocity on the tick that removes
// the drawing and the hook.
TEST_F(TickTest, LeavingFreePlaySwitchesTheBoxOff) {
  putBall({100, 200, 300}, {5, 5, 5});
  world().freeplay = false;
  const auto ops = opsDuring([&] { tick(); });
  EXPECT_EQ(ops, (std::vector<std::string>{"IsInFreeplay", "UnregisterDrawables", "UnhookEvent"}));
  EXPECT_EQ(ballVelocity(), (Vector{5, 5, 5}));
  EXPECT_EQ(host.game().hookCount(), 0u);
  EXPECT_EQ(host.game().drawableCount(), 0u);
}

}  // namespace
}  // namespace tolvek::test
