// The ball thrown back through each face of the box, still or moving, and left to leave outbound.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <ostream>
#include <string>

#include "PluginFixture.h"

namespace tolvek::test {
namespace {

/// How the box moves while a ball comes.
struct BoxMotion {
  bool on;                      ///< "tolvek_moving"
  std::array<int, 3> speed;     ///< the speed settings of X, Y and Z
  std::array<int, 3> distance;  ///< the distance settings
  int ticksBefore;              ///< ticks the box runs before the ball comes
};

/// The box standing still.
constexpr BoxMotion kStanding{false, {0, 0, 0}, {0, 0, 0}, 0};
/// Moving, with a different speed and distance on each axis, so that a bounce shows whose
/// speed it took.
constexpr BoxMotion kMoving{true, {5, 3, 2}, {300, 200, 100}, 0};
/// The same speeds and distances with motion off.
constexpr BoxMotion kMotionOff{false, {5, 3, 2}, {300, 200, 100}, 0};
/// Moving with no distance on one axis: its wall has no velocity, though the box shakes.
constexpr BoxMotion kNoDistanceOnX{true, {5, 3, 2}, {0, 200, 100}, 0};
constexpr BoxMotion kNoDistanceOnY{true, {5, 3, 2}, {300, 0, 100}, 0};
constexpr BoxMotion kNoDistanceOnZ{true, {5, 3, 2}, {300, 200, 0}, 0};
/// Moving along X only.
constexpr BoxMotion kMovingOnX{true, {5, 0, 0}, {300, 0, 0}, 0};
/// Moving along Y, 17 ticks on: the offset is 51, past 50, and the speed has turned to -3.
constexpr BoxMotion kTurnedOnY{true, {0, 3, 0}, {0, 50, 0}, 17};

/// A ball flying at the placed box, and what the box does to it.
struct BounceCase {
  const char* name;
  BoxMotion motion;
  const char* bounciness;
  Vector from;               ///< where the ball starts, from the box's centre at that moment
  Vector velocity;           ///< the ball's velocity
  int bounces;               ///< how often the plug-in sets the ball's velocity
  Vector after;              ///< the ball's velocity at the end
  bool staysInside = false;  ///< it rides along on the face it hit
  friend void PrintTo(const BounceCase& c, std::ostream* os) { *os << c.name; }
};

/// A ball falling at 3000 bounced with a bounciness of 0.3, in single precision.
constexpr float kSlowBounce = 0 - -3000.0f * 0.3f;

// The box's half sizes are 300, 500 and 200. A ball coming in at 1200 units a second moves
// 10 units a tick and is found inside on the tick after it crosses the face.
const BounceCase kBounceCases[] = {
    // Through each face from outside, off the centre on the other two axes: it is thrown
    // back out along the face's axis, keeping the other two components.
    {"ThroughPlusX", kStanding, "1", {325, 120, -80}, {-1200, 7, 9}, 1, {1200, 7, 9}},
    {"ThroughMinusX", kStanding, "1", {-325, -120, 80}, {1200, 7, 9}, 1, {-1200, 7, 9}},
    {"ThroughPlusY", kStanding, "1", {150, 525, 60}, {7, -1200, 9}, 1, {7, 1200, 9}},
    {"ThroughMinusY", kStanding, "1", {-150, -525, -60}, {7, 1200, 9}, 1, {7, -1200, 9}},
    {"ThroughPlusZ", kStanding, "1", {100, -150, 225}, {7, 9, -1200}, 1, {7, 9, 1200}},
    {"ThroughMinusZ", kStanding, "1", {-100, 150, -225}, {7, 9, 1200}, 1, {7, 9, -1200}},
    // Level with the centre on X and Y, the ball once tied every side face at a score of
    // 0 and fell through.
    {"LevelWithTheCentre", kStanding, "1", {0, 0, 225}, {0, 0, -1200}, 1, {0, 0, 1200}},
    // A ball on its way out is left to leave, however long it takes.
    {"LeavingBallIsLeftAlone", kStanding, "1", {50, 60, 100}, {0, 0, 600}, 0, {0, 0, 600}},
    {"SlowBounceOnlyOnce",
     kStanding,
     "0.3",
     {100, -150, 230},
     {0, 0, -3000},
     1,
     {0, 0, kSlowBounce}},
    {"HalfBounciness", kStanding, "0.5", {325, 120, -80}, {-800, 0, 0}, 1, {400, 0, 0}},
    {"MotionOffNoWall", kMotionOff, "1", {325, 120, -80}, {-1200, 0, 0}, 1, {1200, 0, 0}},
    // A moving wall catches a ball at rest and throws it at twice its own velocity, 120
    // times the speed of the face's axis.
    {"MovingWallOnX", kMoving, "1", {310, 100, 50}, {}, 1, {1200, 0, 0}},
    {"MovingWallOnY", kMoving, "1", {100, 510, 50}, {}, 1, {0, 720, 0}},
    {"MovingWallOnZ", kMoving, "1", {100, 100, 205}, {}, 1, {0, 0, 480}},
    // Without bounciness the ball takes the wall's velocity and rides along on the face.
    {"NoBounciness", kMoving, "0", {310, 100, 50}, {0, 5, 6}, 1, {600, 5, 6}, true},
    {"NoDistanceOnX", kNoDistanceOnX, "1", {325, 120, -80}, {-1200, 0, 0}, 1, {1200, 0, 0}},
    {"NoDistanceOnY", kNoDistanceOnY, "1", {150, 525, 60}, {0, -1200, 0}, 1, {0, 1200, 0}},
    {"NoDistanceOnZ", kNoDistanceOnZ, "1", {100, -150, 225}, {0, 0, -1200}, 1, {0, 0, 1200}},
    // The -X face moves on past a ball at rest: the ball leaves through it untouched.
    {"WallMovingAway", kMovingOnX, "1", {-290, 40, 30}, {}, 0, {}},
    // The -Y face, turned back, comes at a ball at rest and throws it toward -Y.
    {"TurnedWall", kTurnedOnY, "1", {100, -505, 50}, {}, 1, {0, -720, 0}},
};

class Bounce : public PlacedBoxTest, public ::testing::WithParamInterface<BounceCase> {};

TEST_P(Bounce, BallFliesThroughTheBox) {
  const BounceCase& c = GetParam();
  set("tolvek_moving", c.motion.on ? "1" : "0");
  for (const Axis axis : {Axis::X, Axis::Y, Axis::Z}) {
    const std::string prefix = std::string("tolvek_") + letterOf(axis) + "_";
    set(prefix + "speed", std::to_string(c.motion.speed[static_cast<int>(axis)]));
    set(prefix + "moving_distance", std::to_string(c.motion.distance[static_cast<int>(axis)]));
  }
  set("tolvek_bouncyness", c.bounciness);
  tick(c.motion.ticksBefore);
  const Vector center = drawnBox().center();
  putBall({center.x + c.from.x, center.y + c.from.y, center.z + c.from.z}, c.velocity);

  // Between ticks the ball flies on under its own velocity, without gravity.
  int bounces = 0;
  for (int i = 0; i < 30; ++i) {
    testhost::Body& ball = world().balls.at(0);
    if (i > 0) {
      ball.location.x += ball.velocity.x / 120;
      ball.location.y += ball.velocity.y / 120;
      ball.location.z += ball.velocity.z / 120;
    }
    const std::vector<std::string> ops = opsDuring([&] { tick(); });
    bounces += static_cast<int>(std::count(ops.begin(), ops.end(), "SetVelocity"));
  }
  EXPECT_EQ(bounces, c.bounces);
  EXPECT_EQ(ballVelocity(), c.after);
  const DrawnBox box = drawnBox();
  const Vector at = world().balls.at(0).location;
  const bool inside = box.low.x <= at.x && at.x <= box.high.x && box.low.y <= at.y &&
                      at.y <= box.high.y && box.low.z <= at.z && at.z <= box.high.z;
  EXPECT_EQ(inside, c.staysInside) << "where the last tick found the ball";
  EXPECT_TRUE(errors.empty()) << joinedErrors();
}

INSTANTIATE_TEST_SUITE_P(Cases, Bounce, ::testing::ValuesIn(kBounceCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tolvek::test
