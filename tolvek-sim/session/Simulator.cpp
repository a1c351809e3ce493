// The session's core: the run loop over a source of lines, with its stops, and the dispatch
// of each line to what it names.
#include "tolvek-sim/session/Simulator.h"

#include <csignal>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>

#include "support/NumberText.h"
#include "tolvek-sim/commands/CommandDefinitions.h"
#include "tolvek-sim/commands/SettingControl.h"
#include "tolvek-sim/events/EventText.h"
#include "tolvek-sim/lines/StreamLines.h"
#include "tolvek-sim/platform/StopSignals.h"
#include "tolvek-sim/session/CommandGroups.h"
#include "tolvek-sim/text/ConsoleLine.h"
#include "tolvek-sim/text/Text.h"

namespace tolvek_sim {

namespace {

// Reads lines from a source and runs each as the first match among simulator commands, console
// settings and plug-in commands. run() fetches a line, runLine() splits and dispatches it, and
// runAsLine() brackets the work between the log's startLine() and endLine(), which is how an error
// logged anywhere below makes the line fail. source_ is the source now being read; a nested run()
// swaps it and puts the outer one back. ended_ is shared by all nested runs, so setting it stops
// every loop.
std::string joined(const std::vector<std::string>& words, std::size_t from) {
  std::string text;
  for (std::size_t i = from; i < words.size(); ++i) {
    if (i > from) text += ' ';
    text += words[i];
  }
  return text;
}

}  // namespace

Simulator::Simulator(std::ostream& log)
    : SessionParts(log), LineNames(host().console(), commands_) {
  addWorldCommands(*this);
  addWorldSettings(*this);
  addViewCommands(*this);
  addFileCommands(*this);
  addSessionCommands(*this);
}

// The body runs before Simulator's own members are destroyed, so the plug-in is unloaded while
// they still exist; the unload in ~SessionParts would come too late for that.
Simulator::~Simulator() { host().unload(); }

bool Simulator::runAsLine(const std::string& prefix, std::string_view text, int number,
                          const std::function<void()>& body) {
  // Drops one carriage return, so a line that ended in CR LF is traced without it.
  if (text.ends_with('\r')) text.remove_suffix(1);
  log().startLine(prefix);
  lineNumber_ = number;
  if (trace()) trace()->event("line").field("number", number).field("text", text);
  // The body returns nothing: its success is judged only by whether an error was logged while it
  // ran.
  body();
  return log().endLine();
}

bool Simulator::runLine(std::string_view line, int number) {
  const ConsoleLine parsed = splitConsoleLine(line);
  // Returning before runAsLine() keeps a skipped line out of the trace and the log, and counts it
  // as fine.
  if (parsed.skipped()) return true;
  return runAsLine(SessionLog::prefixOf(source_, number), line, number, [&] {
    // source_ is null when a line is run outside run(), so it is tested before use.
    if (source_ && !source_->typed()) {
      log().tell(LineRun{LineRun::Origin::Script, std::string(line), source_->name(), number});
    }
    const std::vector<std::string>& words = parsed.words;
    if (!parsed.error.empty()) {
      log().error(parsed.error);
    } else if (const SimCommand* command = commands_.find(words[0])) {
      // The simulator's own settings are on the console too; their lines are its own.
      runSimCommand(*command, words);
    } else if (const testhost::Setting* setting = host().console().findSetting(words[0])) {
      runSettingLine(*setting, words);
    } else if (host().console().findCommand(words[0]) != nullptr) {
      runPluginCommand(words);
    } else {
      log().error(noSuchName(words[0], "; help lists them all"));
    }
  });
}

void Simulator::runSettingLine(const testhost::Setting& setting,
                               const std::vector<std::string>& words) {
  if (words.size() == 1) {
    say() << setting.name << " \"" << support::shownText(setting.value) << "\"\n";
    return;
  }
  // The value goes in as one string with single spaces: the words "name", "1", "2" set "1 2". The
  // box is told afterwards, once the new value is in place.
  host().console().set(words[0], joined(words, 1));
  stepper().box().afterSetting();
}

void Simulator::runPluginCommand(const std::vector<std::string>& words) {
  // The host hands a plug-in's command no arguments: its handlers read none.
  if (words.size() > 1) {
    // The first word is the name itself, so three words are reported as 2 arguments.
    log().error(words[0] + ": takes no arguments, got " + std::to_string(words.size() - 1));
    return;
  }
  // Read before the command runs, since afterCommand() needs the earlier state to compare with.
  const BoxWatch::Reading before = stepper().box().reading();
  host().console().execute(words[0], {});
  if (const std::optional<BoxNews> news = stepper().box().afterCommand(words[0], before)) {
    log().tell(*news);
  }
}

void Simulator::runSimCommand(const SimCommand& command, const std::vector<std::string>& words) {
  const std::vector<std::string> args(words.begin() + 1, words.end());
  const std::variant<std::size_t, CommandError> form = command.arguments.match(args);
  CommandResult result;
  if (const std::size_t* fitting = std::get_if<std::size_t>(&form)) {
    Arguments given{args, *fitting, {}};
    // An empty result means no error, so the command runs only once its arguments have been read
    // without one.
    result = command.arguments.read(args, *fitting, given.values);
    if (!result) result = command.run(given);
  } else {
    result = std::get<CommandError>(form);
  }
  if (!result) return;
  const auto given = static_cast<std::int64_t>(args.size());
  // A Failed error brings its own reason; other kinds are answered with the argument count, and
  // with the usage if the command takes arguments.
  if (result->kind == CommandError::Kind::Failed) {
    log().error(command.name + ": " + result->reason);
  } else if (command.arguments.none()) {
    log().error(command.name + ": takes no arguments, got " + std::to_string(given));
  } else {
    log().error(command.name + ": got " + counted(given, "argument") +
                "; usage: " + command.synopsis());
  }
}

void Simulator::addCommand(std::string name, std::string usage, std::string help, CommandRun run,
                           SimCommand::Kind kind) {
  commands_.add({std::move(name), Usage(usage), std::move(help), std::move(run), kind});
}

void Simulator::addCommand(std::string_view name, CommandRun run) {
  const CommandDefinition* defined = findCommandDefinition(name);
  // A name without a definition is a mistake in the program, not in a user's line, so it throws
  // instead of logging.
  if (defined == nullptr) throw std::logic_error("no line is defined as " + std::string(name));
  commands_.add({defined->name, defined->usage, defined->help, std::move(run), defined->kind});
}

void Simulator::removeCommand(std::string_view name) { commands_.remove(name); }

bool Simulator::run(LineSource& lines) {
  // Only the outermost run() decides this, so a script sourced from a prompt still counts as part
  // of a typed session.
  if (source_ == nullptr) typedSession_ = lines.typed();
  LineSource* const outer = std::exchange(source_, &lines);
  bool fine = true;
  int number = 0;
  while (!ended_ && !outputs().failure()) {
    // What the log holds is on the terminal before a prompt asks for more.
    log().stream().flush();
    const std::optional<std::string> line = lines.next();
    // runLine() stands left of &&, so later lines still run after one has failed. Skipped lines
    // are numbered too, which keeps numbers in step with the source.
    if (line) fine = runLine(*line, ++number) && fine;
    outputs().check();
    // Ctrl-C stops a file a person sourced; the prompt they typed it at comes back.
    if (pendingStop() == SIGINT && typedSession_ && !lines.typed()) {
      sayLine("stopped by Ctrl-C; the rest of " + lines.name() + " is not run");
      // The signal stays pending, so enclosing files stop on it in turn until onStop() clears it
      // for a prompted source.
      break;
    }
    if (const int signal = pendingStop(); signal != 0) {
      onStop(signal, line.has_value(), number);
      // An interrupt cleared at a prompt leaves ended_ false and does not spoil the result.
      fine = fine && !ended_;
    }
    if (!line && !ended_) {
      if (const std::optional<std::string> failure = lines.failure()) {
        log().startLine(SessionLog::prefixOf(source_, number + 1));
        log().error(*failure + "; the rest of the lines are not run");
        log().endLine();
        fine = false;
      }
    }
    if (!line) break;
  }
  source_ = outer;
  return fine;
}

void Simulator::onStop(int signal, bool lineRead, int number) {
  if (signal == SIGINT && source_->prompted()) {
    clearInterrupt();
    return;
  }
  ended_ = true;
  endedBy_ = signal;
  // A person's session (the console, a live page) ends as a server or a REPL does when
  // told to: in order, with no error.
  if (source_->typed()) {
    sayLine(std::string("stopped by ") + stopName(signal));
    return;
  }
  // Without a line read there is none to name, so the prefix is empty.
  log().startLine(lineRead ? SessionLog::prefixOf(source_, number) : "");
  log().error(std::string("stopped by ") + stopName(signal) +
              "; the rest of the lines are not run");
  log().endLine();
}

bool Simulator::runScript(std::istream& script, const std::string& name) {
  ScriptLines lines(script, name);
  return run(lines);
}

std::int64_t Simulator::runTicks(std::int64_t count) {
  // A quiet log passes null here, so no progress is drawn.
  return stepper().runTicks(count, log().quiet() ? nullptr : terminal_.progressTerminal(),
                            terminal_.logOut());
}

}  // namespace tolvek_sim
