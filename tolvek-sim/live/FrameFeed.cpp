// The newest frame written when it is new, the ticks since the last scanned for bounces and balls.
#include "tolvek-sim/live/FrameFeed.h"

#include <vector>

#include "tolvek-sim/session/SessionParts.h"

namespace tolvek_sim {

// Turns the newest drawn frame of the simulator into a page message, skipping a frame already
// sent. Each call to next() first scans the ticks recorded since the call before, counting placed
// balls and gathering bounces, which then wait until a new frame carries them out. Scanning starts
// after the ticks already run at construction, so bounces older than the feed are left out.
FrameFeed::FrameFeed(const SessionParts& simulator)
    : simulator_(simulator), scannedTick_(simulator.ticks() - 1) {}

void FrameFeed::scanTicks() {
  const std::vector<Recording::Frame>& kept = simulator_.stepper().recording().frames();
  std::size_t first = kept.size();
  while (first > 0 && kept[first - 1].state.tick > scannedTick_) --first;
  for (std::size_t i = first; i < kept.size(); ++i) {
    const TickState& state = kept[i].state;
    if (state.newBall) ++ballsPlaced_;
    // The box takes bit 0 and the surfaces move up one: a box bounce with surfaces 2 gives 1 | 4 =
    // 5.
    const std::uint8_t kinds =
        static_cast<std::uint8_t>((state.boxBounce ? 1 : 0) | (state.surfaces << 1));
    if (kinds != 0 && bounceCount_ < bounces_.size())
      bounces_[bounceCount_++] = {kinds, state.bounceAt};
    scannedTick_ = state.tick;
  }
}

std::optional<std::string_view> FrameFeed::next() {
  scanTicks();
  const WorldStepper& world = simulator_.stepper();
  if (world.frames() == sentFrame_ || world.frames() == 0) return std::nullopt;
  sentFrame_ = world.frames();
  const testhost::World& state = simulator_.host().world();
  const Vector* ball = state.balls.empty() ? nullptr : &state.balls.front().location;
  const Vector spin = world.ballState().spin;
  const Vector* car = state.car ? &state.car->location : nullptr;
  const LiveFrame frame{world.ticks(),
                        world.frames(),
                        &world.camera(),
                        world.canvas().size(),
                        world.physics().shape,
                        world.physics().ballRadius,
                        &world.canvas().lines(),
                        ball,
                        ball ? &spin : nullptr,
                        car,
                        &world.projected(),
                        world.bounces(),
                        ballsPlaced_,
                        bounces_.data(),
                        bounceCount_};
  // The frame holds its own count and a pointer to the array, whose entries stay intact until the
  // next scan.
  bounceCount_ = 0;
  return writer_.write(frame);
}

}  // namespace tolvek_sim
