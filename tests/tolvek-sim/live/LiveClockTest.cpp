// The live clock: ticks due at 120 a second times the speed, counted from its start so that
// late looks never make it drift; none while paused; a backlog bounded, the clock then
// running slower instead of rushing or skipping.
#include "tolvek-sim/live/LiveClock.h"

#include <gtest/gtest.h>

namespace tolvek_sim {
namespace {

using std::chrono::milliseconds;

const LiveClock::Time kStart{};

/// The ticks given when the clock is looked at every `every` for `span`.
std::int64_t ticksOver(LiveClock& clock, LiveClock::Time from, milliseconds every,
                       milliseconds span) {
  std::int64_t ticks = 0;
  for (milliseconds at = every; at <= span; at += every) ticks += clock.due(from + at);
  return ticks;
}

TEST(LiveClock, GivesTheGamesTicksHoweverOftenItIsLookedAt) {
  for (const int every : {1, 7, 16, 100, 249}) {
    LiveClock clock(kStart);
    EXPECT_EQ(ticksOver(clock, kStart, milliseconds(every), milliseconds(every * (60000 / every))),
              (every * (60000 / every)) * 120 / 1000)
        << "looked at every " << every << " ms";
  }
}

TEST(LiveClock, RunsAtItsSpeedAndNotAtAllWhilePaused) {
  LiveClock clock(kStart);
  clock.setSpeed(0.25, kStart);
  EXPECT_EQ(ticksOver(clock, kStart, milliseconds(10), milliseconds(4000)), 120);
  const LiveClock::Time later = kStart + milliseconds(4000);
  clock.pause(later);
  EXPECT_EQ(ticksOver(clock, later, milliseconds(10), milliseconds(1000)), 0);
  EXPECT_EQ(clock.nextTick(), LiveClock::Time::max());
  const LiveClock::Time resumed = later + milliseconds(1000);
  clock.resume(resumed);
  clock.setSpeed(4, resumed);
  EXPECT_EQ(ticksOver(clock, resumed, milliseconds(10), milliseconds(1000)), 480);
}

TEST(LiveClock, ABacklogIsCutAndTheClockSlowsInsteadOfRushing) {
  LiveClock clock(kStart);
  // A second lost: the ticks given are at most a quarter of a second's, and the clock says
  // it fell behind, for a second.
  const LiveClock::Time late = kStart + milliseconds(1000);
  EXPECT_EQ(clock.due(late), LiveClock::kMostBehind);
  EXPECT_TRUE(clock.behind(late + milliseconds(500)));
  EXPECT_FALSE(clock.behind(late + milliseconds(1500)));
  // From there on it keeps time again, counted from where it fell behind.
  EXPECT_EQ(clock.due(late + milliseconds(200)), 24);
  EXPECT_EQ(clock.nextTick(), late + std::chrono::duration_cast<LiveClock::Clock::duration>(
                                         std::chrono::duration<double>(25.0 / 120)));
}

}  // namespace
}  // namespace tolvek_sim
