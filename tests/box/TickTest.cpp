// The tick's calls to the host in order, the latch of a ball inside, the box off out of free play.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "PluginFixture.h"

namespace tolvek::test {
namespace {

/// The placed box with a ball held 50 units under its top face.
class TickTest : public PlacedBoxTest {
 protected:
  /// Inside, nearest the top face.
  static constexpr Vector kUnderTheTop{kCenter.x + 40, kCenter.y - 60, kCenter.z + 150};
  /// Falling, that is moving into the top face.
  static constexpr Vector kFalling{0, 0, -1000};

  /// How often one tick sets the ball's velocity, with the ball held falling under the top
  /// face as it comes: a ball that goes on falling into the face wherever it is thrown.
  std::size_t bouncesOfAHeldBall() {
    putBall(kUnderTheTop, kFalling);
    const auto ops = opsDuring([&] { tick(); });
    return static_cast<std::size_t>(std::count(ops.begin(), ops.end(), "SetVelocity"));
  }
};

TEST_F(TickTest, TickAsksTheHostInOrder) {
  using Ops = std::vector<std::string>;
  const Ops reading{"IsInFreeplay", "getCvar", "getBoolValue", "GetGameEventAsServer",
                    "GetGameBalls", "Get",     "IsNull"};
  EXPECT_EQ(opsDuring([&] { tick(); }), reading);  // no ball: the tick ends there
  putBall({kCenter.x, kCenter.y, kCenter.z + 300}, kFalling);
  Ops outside = reading;
  outside.insert(outside.end(), {"GetLocation", "GetVelocity"});
  EXPECT_EQ(opsDuring([&] { tick(); }), outside);
  // Inside, the wall's velocity is worked out before the ball's direction is looked at.
  putBall(kUnderTheTop, {0, 0, 1000});
  Ops leaving = outside;
  leaving.insert(leaving.end(), {"getCvar", "getBoolValue"});
  EXPECT_EQ(opsDuring([&] { tick(); }), leaving);
  tick();  // clears the latch
  putBall(kUnderTheTop, kFalling);
  Ops bounce = leaving;
  bounce.push_back("SetVelocity");
  EXPECT_EQ(opsDuring([&] { tick(); }), bounce);
  EXPECT_EQ(ballVelocity(), (Vector{0, 0, 1000}));
}

TEST_F(TickTest, BallStayingInsideIsLookedAtEverySecondTick) {
  EXPECT_EQ(bouncesOfAHeldBall(), 1u);
  EXPECT_EQ(bouncesOfAHeldBall(), 0u);
  EXPECT_EQ(bouncesOfAHeldBall(), 1u);
}

TEST_F(TickTest, LeavingBallSetsTheLatchAsWell) {
  putBall(kUnderTheTop, {0, 0, 1000});
  tick();  // looked at and left alone: the latch is set all the same
  EXPECT_EQ(bouncesOfAHeldBall(), 0u);
  EXPECT_EQ(bouncesOfAHeldBall(), 1u);
}

TEST_F(TickTest, WithoutABallTheLatchKeepsItsState) {
  EXPECT_EQ(bouncesOfAHeldBall(), 1u);  // the latch is set
  world().balls.clear();
  tick();
  EXPECT_EQ(bouncesOfAHeldBall(), 0u);  // still latched from the first tick: cleared now
  EXPECT_EQ(bouncesOfAHeldBall(), 1u);
}

TEST_F(TickTest, BallOutsideIsLeftAlone) {
  putBall({kCenter.x, kCenter.y, kCenter.z + 201}, {0, 0, -10});
  tick(3);
  EXPECT_EQ(ballVelocity(), (Vector{0, 0, -10}));
}

TEST_F(TickTest, LeavingFreePlaySwitchesTheBoxOff) {
  putBall(kUnderTheTop, kFalling);
  world().freeplay = false;
  const auto ops = opsDuring([&] { tick(); });
  EXPECT_EQ(ops, (std::vector<std::string>{"IsInFreeplay", "UnregisterDrawables", "UnhookEvent"}));
  EXPECT_EQ(ballVelocity(), kFalling);
  EXPECT_EQ(host.game().hookCount(), 0u);
  EXPECT_EQ(host.game().drawableCount(), 0u);
}

}  // namespace
}  // namespace tolvek::test
