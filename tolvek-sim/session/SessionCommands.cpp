// What the commands of the session itself do: what it shows, its help and its end.
#include <optional>
#include <ostream>
#include <string>

#include "support/NumberText.h"
#include "tolvek-sim/commands/Help.h"
#include "tolvek-sim/events/TickText.h"
#include "tolvek-sim/session/CommandGroups.h"
#include "tolvek-sim/session/Simulator.h"
#include "tolvek-sim/text/Text.h"

namespace tolvek_sim {

namespace {

// The frame has to be drawn before the box is described below, since drawing is what updates what
// is known of it. When nothing changed since the last frame, none is drawn, so printing twice in a
// row need not add a second frame.
CommandResult simPrint(Simulator& session) {
  // The box is known by where a frame draws it: one drawn now shows it as it stands.
  if (session.stepper().box().changedSinceFrame()) session.stepper().drawFrame();
  const testhost::World& world = session.host().world();
  const WorldStepper& stepper = session.stepper();
  std::ostream& out = session.say();
  out << TickText(stepper.ticks()) << ": free play " << (world.freeplay ? "on" : "off") << ", ";
  if (world.car) {
    out << "car at " << vectorText(world.car->location);
  } else {
    out << "no car";
  }
  if (world.balls.empty()) {
    out << ", no ball\n";
  } else {
    // Only the first ball is reported. Its place and velocity come from the host's world, but its
    // spin is taken from the stepper.
    const testhost::Body& ball = world.balls.front();
    out << ", ball at " << vectorText(ball.location) << " moving " << vectorText(ball.velocity)
        << " spinning " << vectorText(stepper.ballState().spin) << '\n';
  }
  const testhost::Setting* moving = session.host().console().findSetting("tolvek_moving");
  // The setting is text, so its leading number is read and cut to a whole number: "1" counts as
  // moving and "0" as standing. Without the setting the box counts as standing.
  const bool boxMoves =
      moving && support::truncateToInt32(support::leadingNumber(moving->value)) != 0;
  out << "box " << session.stepper().box().description() << ", "
      << (boxMoves ? "moving" : "standing") << "; ";
  // `bounce` is tested before it is read, as there is nothing to show until the first bounce.
  if (const auto& bounce = stepper.lastBounce()) {
    out << "last bounce at " << TickText(bounce->tick) << ": " << vectorText(bounce->before)
        << " -> " << vectorText(bounce->after) << '\n';
  } else {
    out << "no bounce yet\n";
  }
  return {};
}

// The words are joined by one blank each, whatever stood between them when typed; without words
// only the line end is written. Control characters are written escaped.
CommandResult simEcho(Simulator& session, const Arguments& args) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    session.say() << (i > 0 ? " " : "") << support::escapedControls(args[i]);
  }
  session.say() << '\n';
  return {};
}

/// help [NAME]: every setting and command, or one, or those that mention a word.
CommandResult runHelp(Simulator& session, const Arguments& args) {
  // No text means that nothing matched the words given. The error then reads args[0], so this
  // relies on helpText() returning text whenever there are no words.
  const std::optional<std::string> text =
      helpText({session.host().console(), session.commands(), session.stepper().physics(),
                session.terminal().helpWidth()},
               args.words);
  if (!text) return CommandError::failed(session.noSuchName(args[0]));
  session.say() << *text;
  return {};
}

}  // namespace

// The handlers keep a reference to `session`, so it must outlive them. help and sim_help share one
// handler, as do exit and quit, so the names of a pair cannot drift apart.
void addSessionCommands(Simulator& session) {
  session.addCommand("sim_print", [&session](const Arguments&) { return simPrint(session); });
  session.addCommand("sim_echo",
                     [&session](const Arguments& args) { return simEcho(session, args); });
  const auto help = [&session](const Arguments& args) { return runHelp(session, args); };
  session.addCommand("help", help);
  session.addCommand("sim_help", help);
  // The result is spelled out as CommandResult{} because a lambda's return type cannot be deduced
  // from bare braces.
  const auto exit = [&session](const Arguments&) {
    session.end();
    return CommandResult{};
  };
  session.addCommand("exit", exit);
  session.addCommand("quit", exit);
}

}  // namespace tolvek_sim
