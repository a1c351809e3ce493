// The commands of the session itself: what it shows, its help and its end.
#include <ostream>

#include "support/NumberText.h"
#include "tolvek-sim/session/CommandGroups.h"
#include "tolvek-sim/session/Simulator.h"
#include "tolvek-sim/session/TickText.h"
#include "tolvek-sim/text/Text.h"

namespace tolvek_sim {

namespace {

CommandResult simPrint(Simulator& session) {
  // The box is known by where a frame draws it: one drawn now shows it as it stands.
  if (session.clock().box().changedSinceFrame()) session.clock().drawFrame();
  const testhost::World& world = session.host().world();
  const WorldClock& clock = session.clock();
  std::ostream& out = session.say();
  out << TickText(clock.ticks()) << ": free play " << (world.freeplay ? "on" : "off") << ", ";
  if (world.car) {
    out << "car at " << vectorText(world.car->location);
  } else {
    out << "no car";
  }
  if (world.balls.empty()) {
    out << ", no ball\n";
  } else {
    const testhost::Body& ball = world.balls.front();
    out << ", ball at " << vectorText(ball.location) << " moving " << vectorText(ball.velocity)
        << '\n';
  }
  const testhost::Setting* moving = session.host().console().findSetting("tolvek_moving");
  const bool boxMoves =
      moving && support::truncateToInt32(support::leadingNumber(moving->value)) != 0;
  out << "box " << session.clock().box().description() << ", " << (boxMoves ? "moving" : "standing")
      << "; ";
  if (const auto& bounce = clock.lastBounce()) {
    out << "last bounce at " << TickText(bounce->tick) << ": " << vectorText(bounce->before)
        << " -> " << vectorText(bounce->after) << '\n';
  } else {
    out << "no bounce yet\n";
  }
  return {};
}

CommandResult simEcho(Simulator& session, const Arguments& args) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    session.say() << (i > 0 ? " " : "") << support::escapedControls(args[i]);
  }
  session.say() << '\n';
  return {};
}

}  // namespace

void addSessionCommands(Simulator& session) {
  session.addCommand(
      "sim_print", "",
      "prints the tick, free play, the car, the ball and the box as it stands (drawing a "
      "frame when the plug-in changed it since the last)",
      [&session](const Arguments&) { return simPrint(session); });
  session.addCommand("sim_echo", "[TEXT...]", "prints the text",
                     [&session](const Arguments& args) { return simEcho(session, args); });
  const auto help = [&session](const Arguments& args) { return runHelp(session, args); };
  session.addCommand("help", "[NAME]",
                     "lists every name by group, tells of one, or with \"all\" of every one", help);
  session.addCommand("sim_help", "[NAME]", "another name for help", help);
  const auto exit = [&session](const Arguments&) {
    session.end();
    return CommandResult{};
  };
  session.addCommand("exit", "", "ends the session, as the end of the lines does", exit);
  session.addCommand("quit", "", "another name for exit", exit);
}

}  // namespace tolvek_sim
