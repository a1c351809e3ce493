// The world's ticks and frames run in order, the ball moved, the news told after each.
#include "tolvek-sim/session/WorldClock.h"

#include <chrono>
#include <cmath>

#include "host/GameFunctions.h"
#include "tolvek-sim/lines/TickProgress.h"
#include "tolvek-sim/physics/VelocityChange.h"
#include "tolvek-sim/platform/StopSignals.h"
#include "tolvek-sim/text/Text.h"

namespace tolvek_sim {

// box_ is built from frames_.projection(), so frames_ must stay declared before it in the class.
// The observer keeps `this`, so the clock has to stay at one address while the host may call it.
WorldClock::WorldClock(testhost::Host& host, SessionLog& log)
    : host_(host),
      log_(log),
      bounceLog_(log),
      vehicleInputEvent_(host::kVehicleInputEvent),
      box_(host.game(), host.world(), frames_.projection()) {
  host_.world().car = testhost::Body{{0, 0, 17}, {}};
  host_.game().setBallVelocityObserver(
      [this](std::size_t, Vector before, Vector after) { onBallVelocitySet(before, after); });
}

// A trace attached between ticks gets the count here, since tick() stamps it next at its own end.
void WorldClock::setTrace(testhost::Trace* trace) {
  trace_ = trace;
  frames_.canvas().setTrace(trace);
  if (trace_) trace_->setTick(tick_);
}

// The event runs before the physics, so a velocity the plug-in sets there is already in the ball
// when it is stepped. tick_ rises last: the frame, the recording and the news of the first tick
// are all given 0.
void WorldClock::tick() {
  testhost::World& world = host_.world();
  if (world.car) host_.game().runEvent(vehicleInputEvent_);
  for (std::size_t i = 0; i < world.balls.size(); ++i) {
    const std::uint8_t surfaces = physics_.step(world.balls[i]);
    if (i == 0 && surfaces != 0) recording_.surfaceBounce(surfaces, world.balls[0].location);
  }
  if (frames_.dueAfterTick()) drawFrame();
  const TickState& state = recording_.endTick(
      tick_, world,
      {frames_.camera(), frames_.canvas().size(), physics_.shape, physics_.ballRadius});
  if (csv_) csv_->row(state);
  if (const std::optional<BoxNews> news = box_.afterTick(tick_)) tellNews(*news);
  ++tick_;
  if (trace_) trace_->setTick(tick_);
}

// A pending stop is looked for before each tick, so `done` falls short of a positive `count` when
// a signal cut the run; a count of zero or less runs nothing. With 3000 ticks the progress is
// updated at 0, 1024 and 2048.
std::int64_t WorldClock::runTicks(std::int64_t count, std::ostream* terminal,
                                  const std::function<bool()>& logOut) {
  // How many ticks run between looks at the clock for the progress line.
  constexpr std::int64_t kTicksPerLook = 1024;
  TickProgress progress(terminal, count, [&] {
    log_.stream().flush();
    return !logOut || logOut();
  });
  log_.setProgress(&progress);
  const auto start = std::chrono::steady_clock::now();
  std::int64_t done = 0;
  for (; done < count && pendingStop() == 0; ++done) {
    if (done % kTicksPerLook == 0) progress.update(done);
    tick();
  }
  tickSeconds_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  bounceLog_.flush();
  if (done < count) progress.stopped();
  // `progress` lives in this call's stack frame, so the log must let go of it before the return.
  log_.setProgress(nullptr);
  return done;
}

void WorldClock::drawFrame() {
  frames_.draw(tick_, host_.game());
  recording_.frameDrawn(frames_.canvas(), frames_.projection());
  if (const std::optional<BoxNews> news = box_.afterFrame(tick_)) tellNews(*news);
}

void WorldClock::placeBall(const testhost::Body& ball) {
  host_.world().balls = {ball};
  recording_.ballPlaced();
}

void WorldClock::removeBall() { host_.world().balls.clear(); }

void WorldClock::tellNews(const BoxNews& news) {
  bounceLog_.flush();
  log_.tell(news);
}

// Only a velocity that changed counts as a bounce.
void WorldClock::onBallVelocitySet(Vector before, Vector after) {
  const VelocityChange change = velocityChange(before, after);
  if (change.changed) {
    ++bounces_;
    lastBounce_ = Bounce{tick_, before, after};
    recording_.boxBounce(host_.world().balls.front().location);
  }
  // Gravity's pull over a few ticks: a ball bounced no faster than this rests.
  const float restingSpeed = 4 * std::fabs(physics_.gravity) / BallPhysics::kTicksPerSecond;
  // Unchanged velocities are passed on too. At 120 ticks a second a gravity of -600 gives a
  // resting speed of 4 * 600 / 120 = 20.
  bounceLog_.velocitySet(tick_, before, after, change, restingSpeed);
}

}  // namespace tolvek_sim
