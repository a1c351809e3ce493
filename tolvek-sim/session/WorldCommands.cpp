// What the commands that move time on and put the ball and the car do.
#include <cstdint>

#include "tolvek-sim/events/TickText.h"
#include "tolvek-sim/platform/StopSignals.h"
#include "tolvek-sim/session/CommandGroups.h"
#include "tolvek-sim/session/Simulator.h"

namespace tolvek_sim {

namespace {

// A taker that accepts the count ends the command at once, the ticks being left to it. Otherwise
// they run here, and a signal after 500 of 1200 ticks is told with both numbers, without making
// the result an error.
CommandResult simTick(Simulator& session, const Arguments& args) {
  const std::int64_t count = args.whole(0);
  if (session.tickTaker().take(count)) return {};
  const std::int64_t done = session.runTicks(count);
  if (done < count) {
    session.say() << "sim_tick: stopped by " << stopName(pendingStop()) << " after " << done
                  << " of " << count << " ticks (" << secondsText(done) << ")\n";
  }
  return {};
}

/// Arguments `from` to `from + 2` as a vector.
Vector vectorOf(const Arguments& args, std::size_t from) {
  return {static_cast<float>(args.number(from)), static_cast<float>(args.number(from + 1)),
          static_cast<float>(args.number(from + 2))};
}

// Form 1 takes the ball away. The other form reads nine numbers: 0 to 2 and 3 to 5 fill the body,
// 6 to 8 are the spin.
CommandResult simBall(Simulator& session, const Arguments& args) {
  if (args.form == 1) {
    session.stepper().removeBall();
    return {};
  }
  session.stepper().placeBall(testhost::Body{vectorOf(args, 0), vectorOf(args, 3)},
                              vectorOf(args, 6));
  return {};
}

// Without a car the stepper's ticks skip the plug-in's event. Placing one replaces the whole body,
// its second part value-initialised.
CommandResult simCar(Simulator& session, const Arguments& args) {
  testhost::World& world = session.host().world();
  if (args.form == 1) {
    world.car.reset();
    return {};
  }
  world.car = testhost::Body{vectorOf(args, 0), {}};
  return {};
}

}  // namespace

void addWorldCommands(Simulator& session) {
  session.addCommand("sim_tick",
                     [&session](const Arguments& args) { return simTick(session, args); });
  session.addCommand("sim_ball",
                     [&session](const Arguments& args) { return simBall(session, args); });
  session.addCommand("sim_car",
                     [&session](const Arguments& args) { return simCar(session, args); });
  // The return type is spelled out because `{}` gives the lambda nothing to deduce it from. Any
  // word but 1 turns free play off.
  session.addCommand("sim_freeplay", [&session](const Arguments& args) -> CommandResult {
    session.host().world().freeplay = args[0] == "1";
    return {};
  });
}

}  // namespace tolvek_sim
