// The host's game: actors with or without a local game, hooks and drawables changed as they run.
#include "testhost/Game.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "host/BallWrapper.h"
#include "host/GameFunctions.h"
#include "host/GameWrapper.h"
#include "testhost/Canvas.h"
#include "testhost/Trace.h"

namespace {

// Drives a game from both sides: as a plug-in, through GameWrapper calls that hook events,
// register drawables and reach actors, and as the host, through runEvent and drawFrame. Both sides
// share the fixture's World, so a test places a car or balls by writing to it and reads changes
// back from it. Each frame gets a new canvas over this projection, which puts every point at {1,
// 2} and so needs no camera. What a handler throws ends up as text in `errors`.
struct FixedProjection final : testhost::Projection {
  Vector2 project(const Vector&, Vector2) const override { return {1, 2}; }
};

class GameTest : public ::testing::Test {
 protected:
  GameTest() : game(world, [this](const std::string& m) { errors.push_back(m); }), wrapper(game) {}

  void drawFrame() {
    FixedProjection projection;
    testhost::Canvas canvas({100, 100}, projection);
    game.drawFrame(canvas);
  }

  // The order of these members matters: game is built on world and reports into errors, and
  // wrapper is built on game, so each must come after what it uses.
  testhost::World world;
  std::vector<std::string> errors;
  testhost::Game game;
  GameWrapper wrapper;
};

TEST_F(GameTest, WithoutALocalGameTheCarIsNullAndThereAreNoBalls) {
  // A ball is in the world but no car is, and without a car there is no local game, so the ball is
  // not reached either.
  world.balls = {testhost::Body{{1, 2, 3}, {}}};
  const ServerWrapper server = wrapper.GetGameEventAsServer();
  EXPECT_TRUE(server.GetGameCar().IsNull());
  EXPECT_TRUE(server.GetGameBalls().Get(0).IsNull());
  EXPECT_EQ(server.GetGameCar().GetLocation(), Vector{});
}

TEST_F(GameTest, ActorsReadAndTakeVelocities) {
  world.car = testhost::Body{{1, 2, 3}, {}};
  world.balls = {testhost::Body{{4, 5, 6}, {7, 8, 9}}};
  std::vector<Vector> seen;
  // The observer is given the velocity before and after each write, here {7, 8, 9} and then {0, 0,
  // 1}.
  game.setBallVelocityObserver([&](std::size_t, Vector before, Vector after) {
    seen = {before, after};
  });
  const ServerWrapper server = wrapper.GetGameEventAsServer();
  EXPECT_EQ(server.GetGameCar().GetLocation(), (Vector{1, 2, 3}));
  const BallWrapper ball = server.GetGameBalls().Get(0);
  ASSERT_FALSE(ball.IsNull());
  EXPECT_EQ(ball.GetLocation(), (Vector{4, 5, 6}));
  ball.SetVelocity({0, 0, 1});
  EXPECT_EQ(world.balls[0].velocity, (Vector{0, 0, 1}));
  EXPECT_EQ(seen, (std::vector<Vector>{{7, 8, 9}, {0, 0, 1}}));
  // With one ball, index 1 is just past the end; it and -1 give a null ball instead of reading
  // outside the list.
  EXPECT_TRUE(server.GetGameBalls().Get(1).IsNull());
  EXPECT_TRUE(server.GetGameBalls().Get(-1).IsNull());
}

TEST_F(GameTest, HookingAgainReplacesTheHandler) {
  int first = 0;
  int second = 0;
  wrapper.HookEvent(host::kVehicleInputEvent, [&](const std::string&) { ++first; });
  wrapper.HookEvent(host::kVehicleInputEvent, [&](const std::string&) { ++second; });
  game.runEvent(host::kVehicleInputEvent);
  game.runEvent("Function Other");
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  // An event name holds one handler, the latest, whereas drawables add up.
  EXPECT_EQ(game.hookCount(), 1u);
}

TEST_F(GameTest, HandlersMayRemoveThemselvesDuringTheirCall) {
  int ticks = 0;
  int frames = 0;
  wrapper.HookEvent(host::kVehicleInputEvent, [&](const std::string& name) {
    ++ticks;
    wrapper.UnhookEvent(name);
    wrapper.UnregisterDrawables();
  });
  // Empties the list while the frame is going through it, and removes the very function that is
  // running, so the game must not depend on the list staying unchanged.
  wrapper.RegisterDrawable([&](CanvasWrapper) {
    ++frames;
    wrapper.UnregisterDrawables();
    wrapper.UnhookEvent(host::kVehicleInputEvent);
  });
  wrapper.RegisterDrawable([&](CanvasWrapper) { ++frames; });
  drawFrame();  // the first drawable removes both, the second does not run
  EXPECT_EQ(frames, 1);
  game.runEvent(host::kVehicleInputEvent);
  EXPECT_EQ(ticks, 0);
  EXPECT_EQ(game.drawableCount(), 0u);
  EXPECT_EQ(game.hookCount(), 0u);
}

TEST_F(GameTest, DrawablesAccumulateAndOnesAddedDuringAFrameWait) {
  int frames = 0;
  wrapper.RegisterDrawable([&](CanvasWrapper) {
    ++frames;
    wrapper.RegisterDrawable([&](CanvasWrapper) { ++frames; });
  });
  drawFrame();
  EXPECT_EQ(frames, 1);
  EXPECT_EQ(game.drawableCount(), 2u);
  drawFrame();
  // Frame one runs the outer drawable and adds an inner one: 1. Frame two runs both, making 3, and
  // adds a second inner one that waits.
  EXPECT_EQ(frames, 3);
}

TEST_F(GameTest, HandlerThatThrowsIsReportedAndOthersRun) {
  int frames = 0;
  // The exception is caught for each drawable, so the one after it still draws in the same frame.
  wrapper.RegisterDrawable([](CanvasWrapper) { throw std::runtime_error("oops"); });
  wrapper.RegisterDrawable([&](CanvasWrapper) { ++frames; });
  drawFrame();
  EXPECT_EQ(frames, 1);
  EXPECT_EQ(errors, (std::vector<std::string>{"a drawable failed: oops"}));
}

TEST_F(GameTest, TraceRecordsCallsAndHandlerRuns) {
  std::ostringstream lines;
  testhost::Trace trace(lines);
  game.setTrace(&trace);
  world.car = testhost::Body{{1, 2, 3}, {}};
  wrapper.HookEvent(host::kVehicleInputEvent, [&](const std::string&) { wrapper.IsInFreeplay(); });
  // Set after HookEvent, which is therefore recorded under tick 0, while the run and the call made
  // inside it carry 4.
  trace.setTick(4);
  game.runEvent(host::kVehicleInputEvent);
  trace.flush();
  // The "hook" line precedes "IsInFreeplay" because the run is recorded before its handler is
  // called. The value is true because the world has a car.
  EXPECT_EQ(lines.str(), std::string("{\"tick\":0,\"op\":\"HookEvent\",\"event\":\"") +
                             host::kVehicleInputEvent +
                             "\"}\n"
                             "{\"tick\":4,\"event\":\"hook\"}\n"
                             "{\"tick\":4,\"op\":\"IsInFreeplay\",\"value\":true}\n");
}

}  // namespace
