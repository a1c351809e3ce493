// The scenarios behind the benchmarks hold what the benchmarks rely on: the floor makes
// exactly the plug-in's host calls, and neither the plug-in nor the host allocates on a
// tick or a frame, nor does the simulator's own tick loop, traced or not.
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <sstream>
#include <string>

#include "bench/AllocationCounter.h"
#include "bench/DemoSession.h"
#include "bench/Scenario.h"
#include "testhost/Trace.h"

namespace bench {

// Found by argument-dependent lookup, so that test names show the case.
void PrintTo(TickCase c, std::ostream* os) { *os << caseName(c); }
void PrintTo(RenderCase c, std::ostream* os) { *os << caseName(c); }

namespace {

constexpr int kTicks = 200;  // spans the box's turns at +100 and -100

/// Every host call of `count` ticks, or frames, of the runner.
template <typename Case>
std::string hostCalls(Case c, Runner runner, int count) {
  Scenario scenario(c, runner);
  std::ostringstream lines;
  testhost::Trace trace(lines);
  scenario.host().setTrace(&trace);
  scenario.canvas().setTrace(&trace);
  for (int i = 0; i < count; ++i) scenario.run(c);
  scenario.host().setTrace(nullptr);
  scenario.canvas().setTrace(nullptr);
  trace.flush();
  EXPECT_TRUE(scenario.errors().empty()) << scenario.errors().front();
  return lines.str();
}

/// Allocations made by `count` ticks, or frames, after as many to warm up.
template <typename Case>
std::uint64_t allocations(Case c, Runner runner, int count) {
  Scenario scenario(c, runner);
  const auto run = [&] {
    for (int i = 0; i < count; ++i) scenario.run(c);
  };
  run();
  const std::uint64_t before = allocationCount();
  run();
  return allocationCount() - before;
}

/// The case's name as a test name can hold it: "motion_on_ball_inside".
template <typename Case>
std::string testName(const ::testing::TestParamInfo<Case>& info) {
  std::string name = caseName(info.param);
  for (char& ch : name) ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
  return name;
}

class TickScenario : public ::testing::TestWithParam<TickCase> {};

TEST_P(TickScenario, FloorMakesThePluginsCalls) {
  const std::string plugin = hostCalls(GetParam(), Runner::Plugin, kTicks);
  EXPECT_FALSE(plugin.empty());
  EXPECT_EQ(hostCalls(GetParam(), Runner::Floor, kTicks), plugin);
}

TEST_P(TickScenario, NothingIsAllocated) {
  EXPECT_EQ(allocations(GetParam(), Runner::Plugin, kTicks), 0u);
  EXPECT_EQ(allocations(GetParam(), Runner::Floor, kTicks), 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, TickScenario, ::testing::ValuesIn(kTickCases), testName<TickCase>);

class RenderScenario : public ::testing::TestWithParam<RenderCase> {};

TEST_P(RenderScenario, FloorMakesThePluginsCalls) {
  const std::string plugin = hostCalls(GetParam(), Runner::Plugin, 3);
  EXPECT_EQ(hostCalls(GetParam(), Runner::Floor, 3), plugin);
}

TEST_P(RenderScenario, NothingIsAllocated) {
  EXPECT_EQ(allocations(GetParam(), Runner::Plugin, 50), 0u);
  EXPECT_EQ(allocations(GetParam(), Runner::Floor, 50), 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, RenderScenario, ::testing::ValuesIn(kRenderCases),
                         testName<RenderCase>);

/// A session of the simulator: traced or not, drawing a frame every tick or none.
struct SessionCase {
  bool traced;
  bool frames;
};

void PrintTo(const SessionCase& c, std::ostream* os) {
  *os << (c.traced ? "traced" : "untraced") << (c.frames ? "_frames" : "_no_frames");
}

class SimulatorSession : public ::testing::TestWithParam<SessionCase> {};

TEST_P(SimulatorSession, TicksAllocateNothing) {
  DemoSession session(GetParam().traced);
  if (!GetParam().frames) session.runLine("sim_fps 0");
  session.tick(100);  // the first frame sizes the canvas's storage
  const std::uint64_t before = allocationCount();
  // Spans the demo ball's bounces off the box, each logged and traced (in the game's arena
  // the ball is thrown off the box at 14 s, and each time it rolls back down the side wall's
  // ramp the swinging box throws it again), and the
  // replay's recording thinning its frames at 20 000 ticks.
  session.tick(29900);
  EXPECT_EQ(allocationCount() - before, 0u);
  EXPECT_EQ(session.parts().bounces(), 26);
  EXPECT_EQ(session.parts().frames(), GetParam().frames ? 30000 : 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, SimulatorSession,
                         ::testing::Values(SessionCase{false, true}, SessionCase{false, false},
                                           SessionCase{true, true}, SessionCase{true, false}),
                         [](const auto& info) {
                           std::ostringstream name;
                           PrintTo(info.param, &name);
                           return name.str();
                         });

TEST(Scenario, DrawsTheBoxOnScreenAndNothingOffScreen) {
  Scenario onScreen(RenderCase::OnScreen, Runner::Plugin);
  onScreen.frame();
  EXPECT_EQ(onScreen.canvas().lines().size(), 12u);
  Scenario offScreen(RenderCase::OffScreen, Runner::Plugin);
  offScreen.frame();
  EXPECT_TRUE(offScreen.canvas().lines().empty());
}

TEST(Scenario, BallInsideIsBouncedEverySecondTick) {
  Scenario scenario(TickCase::MotionOnBallInside, Runner::Plugin);
  const auto velocityZ = [&] { return scenario.host().world().balls.at(0).velocity.z; };
  // Each run sets the ball falling again before the tick.
  scenario.run(TickCase::MotionOnBallInside);
  EXPECT_EQ(velocityZ(), 1000);
  scenario.run(TickCase::MotionOnBallInside);
  EXPECT_EQ(velocityZ(), -1000);
  scenario.run(TickCase::MotionOnBallInside);
  EXPECT_EQ(velocityZ(), 1000);
}

}  // namespace
}  // namespace bench
