// The session's recording: every tick kept while there is room, then thinned evenly, bounces kept.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tolvek-sim/recording/Recording.h"

namespace tolvek::test {
namespace {

using tolvek_sim::Recording;
using tolvek_sim::TickState;
using tolvek_sim::View;

// Feeds a recording made-up ticks whose contents tell their own tick number, then checks which
// ticks were kept and what their frames point to. The fixture's run() draws a frame, hands it over
// with frameDrawn and closes the tick with endTick; bounces and ball placements are reported
// between runs and belong to the next tick closed. A frame refers by index to a set of lines and
// to a view, which frames can share, so the tests follow those indices back to the stored data.
// This helper builds the view for a given eye, with the rest fixed.
View viewFrom(const Vector& eye) {
  std::string error;
  return {*testhost::Camera::make(eye, {0, 0, 450}, 90, error),
          {1280, 720},
          tolvek_sim::WorldShape::Arena,
          92.75f};
}

/// A session fed to a recording: the ball's x counts the ticks, and each frame draws one
/// line whose first end holds the tick it was drawn at, changing every `linesEvery` ticks.
class RecordingTest : public ::testing::Test {
 protected:
  // The member `tick` carries on from one call to the next: after run(30'000) the ticks 0 to 29
  // 999 are done, and run(1) then plays tick 30 000.
  void run(std::int64_t ticks, std::int64_t linesEvery = 1) {
    for (std::int64_t i = 0; i < ticks; ++i, ++tick) {
      world.balls.front().location.x = static_cast<float>(tick);
      canvas.clear();
      projection.startFrame(tick);
      // Rounds down to a multiple of linesEvery: with 20, ticks 40 to 59 all draw the line of 40,
      // so their pictures are equal.
      const auto drawnAt = static_cast<std::int32_t>(tick - tick % linesEvery);
      // These two points are opposite corners of the box that the frames are checked for: x from
      // -100 to 300, y from -40 to 20, z from 30 to 1030.
      canvas.Project({-100, 20, 30});
      canvas.Project({300, -40, 1030});
      canvas.DrawLine({drawnAt, 1}, {drawnAt, 2});
      recording.frameDrawn(canvas, projection);
      recording.endTick(tick, world, view);
    }
  }

  testhost::Camera camera = viewFrom({-2600, -1900, 1500}).camera;
  // Members are initialised in the order they are declared: the camera has to come before the
  // projection built from it, and the projection before the canvas.
  tolvek_sim::ProjectedBounds projection{camera};
  testhost::Canvas canvas{{1280, 720}, projection};
  testhost::World world{true, testhost::Body{{5, 6, 17}, {}}, {testhost::Body{}}};
  View view = viewFrom({-2600, -1900, 1500});
  Recording recording;
  std::int64_t tick = 0;
};

// Exactly kMaxFrames ticks must still fit unthinned. At stride 1 a frame's index is its tick, so
// frame 1234 holds tick 1234.
TEST_F(RecordingTest, KeepsEveryTickWhileThereIsRoom) {
  run(Recording::kMaxFrames);
  ASSERT_EQ(recording.frames().size(), Recording::kMaxFrames);
  EXPECT_EQ(recording.stride(), 1);
  const Recording::Frame& frame = recording.frames()[1234];
  EXPECT_EQ(frame.state.tick, 1234);
  EXPECT_EQ(frame.state.ball.x, 1234);
  EXPECT_TRUE(frame.state.hasCar);
  EXPECT_EQ(frame.state.car.y, 6);
  EXPECT_EQ(frame.state.box.min.x, -100);
  EXPECT_EQ(frame.state.box.max.y, 20);
  EXPECT_EQ(frame.state.box.max.z, 1030);
}

TEST_F(RecordingTest, ALongSessionIsThinnedEvenlyAndEachFrameShowsItsOwnLines) {
  run(100'000, 20);
  const std::vector<Recording::Frame>& frames = recording.frames();
  EXPECT_LE(frames.size(), Recording::kMaxFrames);
  EXPECT_GE(frames.size(), Recording::kMaxFrames / 2);
  // One tick in 8 leaves 100 000 / 8 = 12 500 frames, which has to lie between half of kMaxFrames
  // and all of it.
  EXPECT_EQ(recording.stride(), 8);
  EXPECT_EQ(recording.ticks(), 100'000);
  for (std::size_t i = 1; i < frames.size(); ++i) {
    // ASSERT ends the test at the first uneven gap, where EXPECT could report thousands.
    ASSERT_EQ(frames[i].state.tick - frames[i - 1].state.tick, 8) << "frame " << i;
  }
  for (const Recording::Frame& frame : frames) {
    const Recording::LineSet set = recording.lineSets()[frame.lineSet];
    ASSERT_EQ(set.count, 1u);
    const std::int32_t drawnAt = recording.lines()[set.first].from.x;
    // Shows that thinning kept frames and lines matched: a frame of tick 47 must lead to the line
    // drawn at 47 - 47 % 20 = 40.
    ASSERT_EQ(drawnAt, frame.state.tick - frame.state.tick % 20) << "tick " << frame.state.tick;
    ASSERT_EQ(frame.state.ball.x, static_cast<float>(frame.state.tick));
  }
  // Frames drawn alike share their lines: a set for every 20 ticks.
  EXPECT_LE(recording.lineSets().size(), 100'000 / 20);
}

TEST_F(RecordingTest, BouncesOfTicksLeftOutShowInTheNextFrameKept) {
  run(30'000);
  ASSERT_EQ(recording.stride(), 2);
  // Tick 30 000 is left out: its bounces go to the frame of tick 30 001.
  recording.boxBounce({1, 2, 3});
  // Surfaces are bits of one value, so a single call can report a floor and a side wall together.
  recording.surfaceBounce(tolvek_sim::kFloor | tolvek_sim::kSideWall, {4, 5, 6});
  run(1);
  // Reported after tick 30 000 was closed without a frame. It has to join the bounces still
  // waiting, not replace them.
  recording.surfaceBounce(tolvek_sim::kCeiling, {7, 8, 9});
  run(1);
  const TickState& kept = recording.frames().back().state;
  EXPECT_EQ(kept.tick, 30'001);
  EXPECT_TRUE(kept.boxBounce);
  EXPECT_EQ(kept.surfaces, tolvek_sim::kFloor | tolvek_sim::kSideWall | tolvek_sim::kCeiling);
  EXPECT_EQ(kept.bounceAt.x, 1) << "the first bounce's place";
  // The frame before, of tick 29 999, stays unmarked: waiting bounces go forward to a later frame,
  // not back.
  EXPECT_FALSE(recording.frames()[recording.frames().size() - 2].state.boxBounce);
}

TEST_F(RecordingTest, TheStateOfEveryTickIsGivenBackKeptOrNot) {
  run(30'000);
  recording.surfaceBounce(tolvek_sim::kBackWall, {0, 5000, 300});
  // Calls endTick directly to get the state it returns. `tick` is 30 000 here, a tick that gets no
  // frame at stride 2.
  const TickState& state = recording.endTick(tick, world, view);
  EXPECT_EQ(state.tick, 30'000);
  EXPECT_EQ(state.surfaces, tolvek_sim::kBackWall);
  EXPECT_EQ(state.bounceAt.y, 5000);
  EXPECT_EQ(recording.frames().back().state.tick, 29'999) << "this tick is left out";
}

TEST_F(RecordingTest, EachFrameKeepsTheViewItWasSeenFrom) {
  run(10);
  const View other = viewFrom({100, -3000, 800});
  view = other;
  run(10);
  // Twenty frames but two views: an entry is added when the view changes, and frames 0 to 9 share
  // index 0.
  ASSERT_EQ(recording.views().size(), 2u);
  EXPECT_EQ(recording.frames()[9].view, 0u);
  EXPECT_EQ(recording.frames()[10].view, 1u);
  EXPECT_TRUE(recording.views()[1] == other);
  // The camera stays the same here; a different world shape alone makes a new view.
  view.shape = tolvek_sim::WorldShape::Open;
  run(1);
  EXPECT_EQ(recording.views().size(), 3u);
}

TEST_F(RecordingTest, ABallPutDownAndTheWorldWithoutOneAreMarked) {
  run(3);
  recording.ballPlaced();
  world.balls.clear();
  world.car.reset();
  run(1);
  const TickState& state = recording.frames().back().state;
  EXPECT_TRUE(state.newBall);
  EXPECT_FALSE(state.hasBall);
  EXPECT_FALSE(state.hasCar);
  EXPECT_FALSE(recording.frames()[2].state.newBall);
}

TEST_F(RecordingTest, StorageIsReservedUpFront) {
  const std::size_t frames = recording.frames().capacity();
  const std::size_t lines = recording.lines().capacity();
  // Long enough to thin the recording several times over. A vector that outgrew its reserve would
  // show a larger capacity afterwards.
  run(60'000, 3);
  EXPECT_EQ(recording.frames().capacity(), frames);
  EXPECT_EQ(recording.lines().capacity(), lines);
}

TEST_F(RecordingTest, FramesWithManyLinesThinEarlyAndStillFit) {
  // Three times the room per frame: the lines run out before the frames do.
  for (std::int64_t i = 0; i < 30'000; ++i, ++tick) {
    canvas.clear();
    for (int k = 0; k < 36; ++k) {
      // The tick in the first end makes each frame's lines differ from the last frame's, so no set
      // can be shared and all 36 lines need room every time.
      canvas.DrawLine({static_cast<std::int32_t>(tick), k}, {0, 0});
    }
    recording.frameDrawn(canvas, projection);
    recording.endTick(tick, world, view);
  }
  EXPECT_GT(recording.stride(), 1);
  const Recording::Frame& last = recording.frames().back();
  const Recording::LineSet set = recording.lineSets()[last.lineSet];
  EXPECT_EQ(set.count, 36u);
  // The newest frame must still find its own lines after earlier ones were dropped and the indices
  // moved.
  EXPECT_EQ(recording.lines()[set.first].from.x, last.state.tick);
  EXPECT_LE(recording.lines().size(), recording.lines().capacity());
}

}  // namespace
}  // namespace tolvek::test
