// Steps the simulated world tick by tick, telling the recorder and the news what each did.
#include "tolvek-sim/session/WorldStepper.h"

#include <chrono>
#include <cmath>

#include "host/GameFunctions.h"
#include "tolvek-sim/lines/TickProgress.h"
#include "tolvek-sim/platform/StopSignals.h"

namespace tolvek_sim {

WorldStepper::WorldStepper(testhost::Host& host, SessionLog& log)
    : host_(host),
      log_(log),
      vehicleInputEvent_(host::kVehicleInputEvent),
      news_(host, frames_.projection(), log) {
  host_.world().car = testhost::Body{{0, 0, 17}, {}};
  host_.game().setBallVelocityObserver(
      [this](std::size_t, Vector before, Vector after) { onBallVelocitySet(before, after); });
}

void WorldStepper::setTrace(testhost::Trace* trace) {
  trace_ = trace;
  frames_.canvas().setTrace(trace);
  if (trace_) trace_->setTick(tick_);
}

void WorldStepper::tick() {
  testhost::World& world = host_.world();
  if (world.car) host_.game().runEvent(vehicleInputEvent_);
  // Balls put in the world by other hands than placeBall start without spin.
  if (states_.size() != world.balls.size()) states_.resize(world.balls.size());
  for (std::size_t i = 0; i < world.balls.size(); ++i) {
    const StepReport report = physics_.step(world.balls[i], states_[i]);
    if (i == 0 && report.bounced != 0) {
      recorder_.surfaceBounce(report.bounced, world.balls[0].location);
    }
    if (i == 0 && report.goal != Net::None) scored(report.goal);
  }
  if (frames_.dueAfterTick()) drawFrame();
  recorder_.endTick(
      tick_, world,
      {frames_.camera(), frames_.canvas().size(), physics_.shape, physics_.ballRadius},
      ballState().spin);
  news_.afterTick(tick_);
  ++tick_;
  if (trace_) trace_->setTick(tick_);
}

std::int64_t WorldStepper::runTicks(std::int64_t count, std::ostream* terminal,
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
  news_.flush();
  if (done < count) progress.stopped();
  log_.setProgress(nullptr);
  return done;
}

void WorldStepper::drawFrame() {
  frames_.draw(tick_, host_.game());
  recorder_.frameDrawn(frames_.canvas(), frames_.projection());
  news_.afterFrame(tick_);
}

void WorldStepper::placeBall(const testhost::Body& ball, const Vector& spin) {
  host_.world().balls = {ball};
  states_ = {BallState{spin}};
  recorder_.ballPlaced();
}

void WorldStepper::removeBall() {
  host_.world().balls.clear();
  states_.clear();
}

void WorldStepper::scored(Net net) {
  ++goals_;
  recorder_.goal(net);
  // The bounces held back come first, in the order they happened.
  news_.flush();
  log_.tell(Goal{tick_, {net == Net::PlusY ? '+' : '-', 'Y', '\0'}});
}

void WorldStepper::onBallVelocitySet(Vector before, Vector after) {
  // Gravity's pull over a few ticks: a ball bounced no faster than this rests.
  const float restingSpeed = 4 * std::fabs(physics_.gravity) / BallPhysics::kTicksPerSecond;
  if (news_.velocitySet(tick_, before, after, restingSpeed)) {
    recorder_.boxBounce(host_.world().balls.front().location);
  }
}

}  // namespace tolvek_sim
