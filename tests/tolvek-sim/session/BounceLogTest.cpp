// The log of the ball's velocities: each one told, a run of small bounces off one face told once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <ostream>
#include <sstream>
#include <string>

#include "PrintVector.h"
#include "SimulatorFixture.h"
#include "host/BallWrapper.h"
#include "host/GameWrapper.h"
#include "tolvek-sim/physics/VelocityChange.h"
#include "tolvek-sim/session/BounceLog.h"
#include "tolvek-sim/session/SessionLog.h"
#include "tolvek-sim/session/Simulator.h"

namespace tolvek::test {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

/// A velocity given to the simulator's ball, and how the simulator logs and counts it.
struct VelocityCase {
  const char* name;
  Vector before;
  Vector after;
  const char* logged;  ///< the log line after "tick 0 (0.00 s): "
  int bounces;         ///< 1 when it counts as a bounce
  friend void PrintTo(const VelocityCase& c, std::ostream* os) { *os << c.name; }
};

class BounceLog : public ::testing::TestWithParam<VelocityCase> {};

TEST_P(BounceLog, VelocityGivenToTheBall) {
  const VelocityCase& c = GetParam();
  std::ostringstream log;
  tolvek_sim::Simulator simulator(log);
  simulator.host().world().balls = {testhost::Body{{1, 2, 3}, c.before}};
  GameWrapper(simulator.host().game())
      .GetGameEventAsServer()
      .GetGameBalls()
      .Get(0)
      .SetVelocity(c.after);
  EXPECT_EQ(log.str(), std::string("tick 0 (0.00 s): ") + c.logged + "\n");
  EXPECT_EQ(simulator.bounces(), c.bounces);
}

// A bounce throws the ball out through the face, so the changed component tells the face:
// it grows off a + face and shrinks off a - face.
INSTANTIATE_TEST_SUITE_P(
    Cases, BounceLog,
    ::testing::Values(VelocityCase{"OffPlusX",
                                   {-5, 1, 2},
                                   {5, 1, 2},
                                   "ball bounced off +X: velocity (-5, 1, 2) -> (5, 1, 2)",
                                   1},
                      VelocityCase{"OffMinusX",
                                   {5, 1, 2},
                                   {-5, 1, 2},
                                   "ball bounced off -X: velocity (5, 1, 2) -> (-5, 1, 2)",
                                   1},
                      VelocityCase{"OffPlusY",
                                   {1, -5, 2},
                                   {1, 5, 2},
                                   "ball bounced off +Y: velocity (1, -5, 2) -> (1, 5, 2)",
                                   1},
                      VelocityCase{"OffMinusY",
                                   {1, 5, 2},
                                   {1, -5, 2},
                                   "ball bounced off -Y: velocity (1, 5, 2) -> (1, -5, 2)",
                                   1},
                      VelocityCase{"OffPlusZ",
                                   {1, 2, -1000},
                                   {1, 2, 1000},
                                   "ball bounced off +Z: velocity (1, 2, -1000) -> (1, 2, 1000)",
                                   1},
                      VelocityCase{"OffMinusZ",
                                   {1, 2, 1000},
                                   {1, 2, -300},
                                   "ball bounced off -Z: velocity (1, 2, 1000) -> (1, 2, -300)",
                                   1},
                      VelocityCase{"TwoComponentsNameNoFace",
                                   {1, 2, 3},
                                   {-1, 2, -3},
                                   "ball velocity (1, 2, 3) -> (-1, 2, -3)",
                                   1},
                      VelocityCase{"ToNaNNamesNoFace",
                                   {1, 2, 3},
                                   {1, 2, kNaN},
                                   "ball velocity (1, 2, 3) -> (1, 2, nan)",
                                   1},
                      VelocityCase{"UnchangedIsNoBounce",
                                   {1, 2, 3},
                                   {1, 2, 3},
                                   "ball velocity (1, 2, 3) set again, unchanged: no bounce",
                                   0},
                      VelocityCase{"NaNStayingNaNIsNoBounce",
                                   {kNaN, 2, 3},
                                   {kNaN, 2, 3},
                                   "ball velocity (nan, 2, 3) set again, unchanged: no bounce",
                                   0}),
    [](const auto& info) { return std::string(info.param.name); });

/// How many lines `text` holds.
std::size_t lineCount(const std::string& text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// A run of small bounces off one face is told by its first and one line for the rest: from
// the run's second bounce to its last, how many, and the last; another face ends it.
TEST(BounceLogRun, ToldByItsFirstAndOneLineForTheRest) {
  std::ostringstream out;
  tolvek_sim::SessionLog log(out);
  tolvek_sim::BounceLog bounces(log);
  const auto bounce = [&](std::int64_t tick, const Vector& before, const Vector& after,
                          float restingSpeed) {
    bounces.velocitySet(tick, before, after, tolvek_sim::velocityChange(before, after),
                        restingSpeed);
  };
  bounce(100, {0, 0, -5}, {0, 0, 5}, 1);
  bounce(102, {0, 0, -5.5f}, {0, 0, 5.5f}, 1);
  bounce(104, {0, 0, -6}, {0, 0, 6}, 1);
  bounce(106, {0, 0, -6.5f}, {0, 0, 6.5f}, 1);
  bounce(110, {-3, 0, 0}, {3, 0, 0}, 1);
  bounce(200, {0, 0, -4}, {0, 0, 4}, 10);
  bounce(202, {0, 0, -4}, {0, 0, 4}, 10);
  bounce(204, {0, 0, -3.5f}, {0, 0, 3.5f}, 10);
  bounces.flush();
  EXPECT_EQ(out.str(),
            "tick 100 (0.83 s): ball bounced off +Z: velocity (0, 0, -5) -> (0, 0, 5)\n"
            "ticks 102-106 (0.85-0.88 s): 3 more bounces off +Z, each keeping the ball's speed "
            "within 1 unit/s, the last (0, 0, -6.5) -> (0, 0, 6.5)\n"
            "tick 110 (0.92 s): ball bounced off +X: velocity (-3, 0, 0) -> (3, 0, 0)\n"
            "tick 200 (1.67 s): ball bounced off +Z: velocity (0, 0, -4) -> (0, 0, 4)\n"
            "ticks 202-204 (1.68-1.70 s): 2 more bounces off +Z, each keeping the ball's speed "
            "within 1 unit/s, the last (0, 0, -3.5) -> (0, 0, 3.5): the ball rests on the box, "
            "and sinks into it slowly, since the box only sets velocities\n");
}

// A ball resting on the box is bounced every second tick, and sinks into it slowly, since
// the box only sets velocities; the run is told in one line with why, once.
TEST_F(SimulatorTest, ABallRestingOnTheBoxIsToldOnce) {
  const SimRun run = runScript("tolvek_place\nsim_ball 0 0 1500 0 0 0\nsim_tick 100000\n");
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_LT(lineCount(run.out), 20u) << run.out;
  EXPECT_NE(run.out.find("more bounces off +Z, each keeping the ball's speed within 1 unit/s, the "
                         "last (0, 0, -5."),
            std::string::npos)
      << run.out;
  const std::string why =
      "the ball rests on the box, and sinks into it slowly, since the box only "
      "sets velocities";
  EXPECT_NE(run.out.find(why), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find(why), run.out.rfind(why)) << "told once: " << run.out;
}

// A bounce that changes the ball's speed ends a run: each such bounce has a line.
TEST_F(SimulatorTest, BouncesOffAMovingBoxAreEachTold) {
  const SimRun run = runScript(
      "tolvek_moving 1\ntolvek_z_speed 3\ntolvek_z_moving_distance 200\ntolvek_place\n"
      "sim_ball 0 0 1500 0 0 0\nsim_tick 2000\n");
  ASSERT_EQ(run.status, 0) << run.out;
  std::size_t told = 0;
  for (std::size_t at = run.out.find("ball bounced off +Z"); at != std::string::npos;
       at = run.out.find("ball bounced off +Z", at + 1)) {
    ++told;
  }
  EXPECT_GT(told, 3u) << run.out;
  EXPECT_EQ(run.out.find("more bounces"), std::string::npos) << run.out;
}

}  // namespace
}  // namespace tolvek::test
