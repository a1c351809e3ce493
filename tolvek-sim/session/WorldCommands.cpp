// The commands that move time on and put the ball and the car.
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "support/NumberText.h"
#include "tolvek-sim/platform/StopSignals.h"
#include "tolvek-sim/session/CommandGroups.h"
#include "tolvek-sim/commands/ReadArguments.h"
#include "tolvek-sim/session/Simulator.h"
#include "tolvek-sim/session/TickText.h"

namespace tolvek_sim {

namespace {

/// The most ticks one sim_tick runs: years of the game's time.
constexpr std::int64_t kMostTicks = 1'000'000'000'000;

CommandResult simTick(Simulator& session, const Arguments& args) {
  std::int64_t count = 1;
  if (args.size() == 1 && args[0].ends_with('s')) {
    // A time: the ticks of that many seconds, to the nearest. The most is a round number of
    // seconds that a float holds exactly, so that the limit the refusal names is taken, and
    // whose ticks stay within the most.
    constexpr double kMostSeconds = 8e9;
    static_assert(static_cast<float>(kMostSeconds) == kMostSeconds &&
                  kMostSeconds * BallPhysics::kTicksPerSecond <= kMostTicks);
    const std::string_view number = std::string_view(args[0]).substr(0, args[0].size() - 1);
    float seconds = 0;
    if (CommandResult error =
            readNumber(number, args[0], 1, "N", 0, kMostSeconds, "seconds", seconds)) {
      return error;
    }
    count = std::llround(double{seconds} * BallPhysics::kTicksPerSecond);
  } else if (args.size() == 1) {
    if (CommandResult error = readWholeNumber(args, 1, "N", 0, kMostTicks, count)) {
      // A number with a fraction was most likely meant as seconds: the form that takes it.
      const support::NumberReading reading = support::readNumberText(args[0]);
      if (reading.kind == support::NumberReading::Kind::Number && reading.value >= 0 &&
          reading.value != std::floor(reading.value)) {
        error->reason +=
            ", or seconds with an s after them: \"" + support::abbreviated(args[0]) + "s\"";
      }
      return error;
    }
  }
  if (session.takeTicks(count)) return {};
  const std::int64_t done = session.runTicks(count);
  if (done < count) {
    session.say() << "sim_tick: stopped by " << stopName(pendingStop()) << " after " << done
                  << " of " << count << " ticks (" << secondsText(done) << ")\n";
  }
  return {};
}

CommandResult simBall(Simulator& session, const Arguments& args) {
  if (args.form == 1) {
    session.clock().removeBall();
    return {};
  }
  static const char* const kNames[] = {"X", "Y", "Z", "VX", "VY", "VZ"};
  float v[6];
  if (CommandResult error = readNumbers(args, kNames, 6, v)) return error;
  session.clock().placeBall(testhost::Body{{v[0], v[1], v[2]}, {v[3], v[4], v[5]}});
  return {};
}

CommandResult simCar(Simulator& session, const Arguments& args) {
  testhost::World& world = session.host().world();
  if (args.form == 1) {
    world.car.reset();
    return {};
  }
  static const char* const kNames[] = {"X", "Y", "Z"};
  float v[3];
  if (CommandResult error = readNumbers(args, kNames, 3, v)) return error;
  world.car = testhost::Body{{v[0], v[1], v[2]}, {}};
  return {};
}

}  // namespace

void addWorldCommands(Simulator& session) {
  session.addCommand("sim_tick", "[N]",
                     "runs N ticks of 1/120 s (default 1), up to 1000000000000; with an s after "
                     "it, N seconds (2.5s runs 300 ticks)",
                     [&session](const Arguments& args) { return simTick(session, args); });
  session.addCommand("sim_ball", "X Y Z VX VY VZ | none",
                     "puts the ball at X Y Z (units) moving at VX VY VZ (units/s), each from "
                     "-1000000 to 1000000, or removes it",
                     [&session](const Arguments& args) { return simBall(session, args); });
  session.addCommand("sim_car", "X Y Z | none",
                     "puts the car at X Y Z (units, from -1000000 to 1000000), or ends the local "
                     "game",
                     [&session](const Arguments& args) { return simCar(session, args); });
  session.addCommand("sim_freeplay", "0|1", "ends or starts free play",
                     [&session](const Arguments& args) -> CommandResult {
                       session.host().world().freeplay = args[0] == "1";
                       return {};
                     });
}

}  // namespace tolvek_sim
