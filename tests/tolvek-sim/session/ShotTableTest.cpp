// The table of shots in the game's arena, run as a session runs them, each outcome
// worked out by hand from the arena's published figures.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "PluginFixture.h"
#include "tolvek-sim/session/Simulator.h"

namespace tolvek::test {
namespace {

/// A session with the plug-in loaded, its box off, so that the world alone moves the ball.
class Shot {
 public:
  explicit Shot(const std::vector<std::string>& lines) {
    loaded = simulator.load(pluginPath());
    run(lines);
  }
  void run(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) simulator.runLine(line, 1);
  }
  /// Runs one tick at a time, `count` of them, calling `each` after every one.
  template <typename Each>
  void tickEach(int count, Each each) {
    for (int i = 0; i < count; ++i) {
      simulator.runLine("sim_tick", 1);
      each(ball());
    }
  }
  const testhost::Body& ball() { return simulator.host().world().balls.front(); }
  Vector spin() { return simulator.stepper().ballState().spin; }
  std::int64_t goals() { return simulator.stepper().goals(); }

  std::ostringstream log;
  tolvek_sim::Simulator simulator{log};
  bool loaded = false;
};

/// The game's ball at rest on the floor: 91.25 + the margin of 1.9.
constexpr float kRest = 93.15f;

/// A shot: the lines that set it up and run it, and what must follow.
struct ShotCase {
  const char* name;
  std::vector<std::string> lines;
  void (*check)(Shot&);
  friend void PrintTo(const ShotCase& c, std::ostream* os) { *os << c.name; }
};

class ShotTable : public ::testing::TestWithParam<ShotCase> {};

TEST_P(ShotTable, FollowsTheArenasFigures) {
  Shot shot(GetParam().lines);
  ASSERT_TRUE(shot.loaded) << shot.log.str();
  ASSERT_FALSE(shot.simulator.host().world().balls.empty()) << shot.log.str();
  GetParam().check(shot);
}

void settlesOnTheFloor(Shot& shot) {
  EXPECT_NEAR(shot.ball().location.z, kRest, 0.5);
  EXPECT_NEAR(shot.ball().velocity.z, 0, 0.5);
}

// Each apex above the resting centre is 0.6² = 0.36 of the one before, less what drag takes
// over the 2 to 3 s between them: at 0.97 of the velocity a second, no more than
// 1 - 0.97^6 = 17 % of the height.
void reboundsKeepRestitutionSquared(Shot& shot) {
  std::vector<float> apexes;
  float previousVz = 0;
  float highest = 0;
  shot.tickEach(1200, [&](const testhost::Body& ball) {
    const float vz = ball.velocity.z;
    // Off the floor: the climb to the next apex starts.
    if (previousVz < 0 && vz > 0) highest = 0;
    highest = std::fmax(highest, ball.location.z - kRest);
    if (previousVz > 0 && vz <= 0) apexes.push_back(highest);
    previousVz = vz;
  });
  ASSERT_GE(apexes.size(), 3u);
  float before = 1000 - kRest;
  for (std::size_t i = 0; i < 3; ++i) {
    const float ratio = apexes[i] / before;
    EXPECT_LE(ratio, 0.36f) << "rebound " << i;
    EXPECT_GE(ratio, 0.36f * 0.83f) << "rebound " << i;
    before = apexes[i];
  }
}

// The closed form for a solid sphere without spin landing at (1000, 0, -1000): the normal part
// comes back at 0.6 × 1000; the slip of 1000 needs 2/7 of itself to stop, 285.7, within
// 0.35 × the normal impulse of 1600, so it leaves rolling at 5/7 × 1000 = 714.29, spinning
// 714.29 / 91.25 = 7.83 rad/s about +Y, which the cap makes 6.
void bouncesInClosedForm(Shot& shot) {
  const Vector v = shot.ball().velocity;
  EXPECT_NEAR(v.x, 714.29, 714.29 * 0.005);
  EXPECT_EQ(v.y, 0);
  EXPECT_NEAR(v.z, 600, 600 * 0.005);
  EXPECT_NEAR(shot.spin().y, 6, 1e-4);
  EXPECT_EQ(shot.spin().x, 0);
  EXPECT_EQ(shot.spin().z, 0);
}

// Backspin slips the ball's bottom forward, so the floor's grip pushes it back: slower along
// the floor than the same landing without spin, which leaves at 714.29.
void backspinLandsSlower(Shot& shot) {
  EXPECT_LT(shot.ball().velocity.x, 714.29 * 0.995);
  EXPECT_GT(shot.ball().velocity.z, 0);
}

// Spinning about +Y at rest, the ball's bottom slips towards -X: the grip drives it to +X.
void spinningBallRollsAway(Shot& shot) {
  EXPECT_GT(shot.ball().velocity.x, 10);
  EXPECT_GT(shot.ball().location.x, 10);
  EXPECT_EQ(shot.ball().velocity.y, 0);
}

/// Rolls the ball 8 s, keeping its highest centre, then looks where it went. Gripped to
/// rolling it runs at some 5/7 of 2000; up the wall that climbs v²/2g, some 1500 above the
/// ramp, in v/g, over 2 s, and takes as long to come down: 8 s sees it back in the field.
void climbsTheRampAndComesBack(Shot& shot, int axis) {
  const float start = axis == 0 ? shot.ball().location.x : shot.ball().location.y;
  float highest = 0;
  shot.tickEach(960,
                [&](const testhost::Body& ball) { highest = std::fmax(highest, ball.location.z); });
  EXPECT_GT(highest, 300);
  // Back down on the floor, heading back into the field.
  EXPECT_LT(shot.ball().location.z, 300);
  const float v = axis == 0 ? shot.ball().velocity.x : shot.ball().velocity.y;
  EXPECT_LT(v * start, 0) << "still heading for the wall";
}
void climbsAlongX(Shot& shot) { climbsTheRampAndComesBack(shot, 0); }

// Moving along X at 1000 into a 45° corner wall, normal (-sx, -sy)/√2 for the corner at
// (sx, sy): the normal part, 707.1, comes back at 0.6 × 707.1 = 424.3; the slip along the wall,
// 707.1, needs 2/7 of itself, 202.0, within 0.35 × 1.6 × 707.1 = 396, so it leaves at 5/7 ×
// 707.1 = 505.1 along the wall. Along X that is 505.1/√2 - 424.3/√2 = 57.1, along Y
// -(505.1 + 424.3)/√2 = -657.1, times the corner's signs. The square corner would send it back
// along X at 600 instead.
void leavesOffTheCornerWall(Shot& shot, float sx, float sy) {
  const Vector v = shot.ball().velocity;
  EXPECT_NEAR(v.x, 57.1f * sx, 1.0);
  EXPECT_NEAR(v.y, -657.1f * sy, 657.1 * 0.005);
  EXPECT_NEAR(v.z, 0, 0.01);
}

void leavesOffPlusXPlusY(Shot& shot) { leavesOffTheCornerWall(shot, 1, 1); }
void leavesOffPlusXMinusY(Shot& shot) { leavesOffTheCornerWall(shot, 1, -1); }
void leavesOffMinusXPlusY(Shot& shot) { leavesOffTheCornerWall(shot, -1, 1); }
void leavesOffMinusXMinusY(Shot& shot) { leavesOffTheCornerWall(shot, -1, -1); }

void scoresOnce(Shot& shot) { EXPECT_EQ(shot.goals(), 1) << shot.log.str(); }
void scoresNothing(Shot& shot) { EXPECT_EQ(shot.goals(), 0) << shot.log.str(); }
void comesBackOffTheBackWall(Shot& shot) {
  EXPECT_EQ(shot.goals(), 0) << shot.log.str();
  EXPECT_LT(shot.ball().velocity.y, 0);
  EXPECT_LT(shot.ball().location.y, 5120);
}

// (1 - 0.03)^(1/120) a tick for 120 ticks keeps 0.97 of the speed: 970.0, where the square
// room's 1 - 0.03/120 a tick kept 970.4.
void dragKeepsNinetySevenHundredths(Shot& shot) {
  EXPECT_NEAR(shot.ball().velocity.x, 970.0, 0.05);
}

INSTANTIATE_TEST_SUITE_P(
    Arena, ShotTable,
    ::testing::Values(
        ShotCase{"DroppedFromRestSettles",
                 {"sim_ball 0 0 1000 0 0 0", "sim_tick 10s"},
                 settlesOnTheFloor},
        ShotCase{"DroppedReboundsAtRestitutionSquared",
                 {"sim_ball 0 0 1000 0 0 0"},
                 reboundsKeepRestitutionSquared},
        // 5 above the floor at 1000 down: it meets the floor within the tick.
        ShotCase{"ClosedFormBounce",
                 {"sim_gravity 0", "sim_drag 0", "sim_ball 0 0 98.15 1000 0 -1000", "sim_tick"},
                 bouncesInClosedForm},
        ShotCase{
            "BackspinLandsSlower",
            {"sim_gravity 0", "sim_drag 0", "sim_ball 0 0 98.15 1000 0 -1000 0 -6 0", "sim_tick"},
            backspinLandsSlower},
        ShotCase{"SpinningBallAtRestRollsAway",
                 {"sim_ball 0 0 93.15 0 0 0 0 6 0", "sim_tick 1s"},
                 spinningBallRollsAway},
        // The issue's own shot, put down a little into the floor as it was written.
        ShotCase{"RollsUpThePlusXWallsRamp", {"sim_ball 3000 0 92 2000 0 0"}, climbsAlongX},
        ShotCase{
            "RollsUpTheMinusXWallsRamp", {"sim_ball -3000 -800 93.15 -2000 0 0"}, climbsAlongX},
        // Corner walls met at z = 1000, clear of the ramps, 4 ticks after setting off.
        ShotCase{"PlusXPlusYCorner",
                 {"sim_gravity 0", "sim_drag 0", "sim_ball 3400 4500 1000 1000 0 0", "sim_tick 20"},
                 leavesOffPlusXPlusY},
        ShotCase{
            "PlusXMinusYCorner",
            {"sim_gravity 0", "sim_drag 0", "sim_ball 3400 -4500 1000 1000 0 0", "sim_tick 20"},
            leavesOffPlusXMinusY},
        ShotCase{
            "MinusXPlusYCorner",
            {"sim_gravity 0", "sim_drag 0", "sim_ball -3400 4500 1000 -1000 0 0", "sim_tick 20"},
            leavesOffMinusXPlusY},
        ShotCase{
            "MinusXMinusYCorner",
            {"sim_gravity 0", "sim_drag 0", "sim_ball -3400 -4500 1000 -1000 0 0", "sim_tick 20"},
            leavesOffMinusXMinusY},
        ShotCase{"AlongYIntoThePlusYGoal",
                 {"sim_ball 0 4000 93.15 0 2000 0", "sim_tick 4s"},
                 scoresOnce},
        ShotCase{"AlongYIntoTheMinusYGoal",
                 {"sim_ball 0 -4000 93.15 0 -2000 0", "sim_tick 4s"},
                 scoresOnce},
        ShotCase{"InTheAirIntoThePlusYGoal",
                 {"sim_ball 0 3000 400 0 3000 0", "sim_tick 4s"},
                 scoresOnce},
        ShotCase{"OutsideThePostsAtX1000",
                 {"sim_ball 1000 4000 300 0 2000 0", "sim_tick 1s"},
                 comesBackOffTheBackWall},
        ShotCase{"OnTheGoalLineShortOfTheScoringLine",
                 {"sim_ball 0 5215 93.15 0 0 0", "sim_tick 1s"},
                 scoresNothing},
        ShotCase{
            "JustPastTheScoringLine", {"sim_ball 0 -5216 93.15 0 0 0", "sim_tick 1s"}, scoresOnce},
        ShotCase{"OpenWorldDrag",
                 {"sim_world open", "sim_gravity 0", "sim_ball 0 0 1000 1000 0 0", "sim_tick 1s"},
                 dragKeepsNinetySevenHundredths}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tolvek::test
