#include "tolvek-sim/session/Simulator.h"

#include <cmath>
#include <csignal>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>

#include "support/NumberText.h"
#include "tolvek-sim/commands/CommandDefinitions.h"
#include "tolvek-sim/commands/SettingControl.h"
#include "tolvek-sim/lines/StreamLines.h"
#include "tolvek-sim/platform/StopSignals.h"
#include "tolvek-sim/session/CommandGroups.h"
#include "tolvek-sim/session/TickText.h"
#include "tolvek-sim/text/ConsoleLine.h"
#include "tolvek-sim/text/NearestNames.h"
#include "tolvek-sim/text/Text.h"

namespace tolvek_sim {

namespace {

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
    : host_([this](const std::string& message) { log_.error(message); },
            [this](const std::string& message) { log_.notice(message); }),
      log_(log),
      stepper_(host_, log_),
      outputs_(host_, stepper_, log_) {
  addWorldCommands(*this);
  addWorldSettings(*this);
  addViewCommands(*this);
  addFileCommands(*this);
  addSessionCommands(*this);
}

Simulator::~Simulator() { host_.unload(); }

void Simulator::setTrace(testhost::Trace* trace) {
  trace_ = trace;
  host_.setTrace(trace);
  log_.setTrace(trace);
  stepper_.setTrace(trace);
}

bool Simulator::load(const std::filesystem::path& library, std::ostream* early) {
  log_.setEarlyErrors(early);
  const bool loaded = host_.load(library, [this](testhost::Trace::Record& record) {
    const BallPhysics& physics = stepper_.physics();
    record.field("world", worldShapeName(physics.shape))
        .field("gravity", physics.gravity)
        .field("restitution", physics.restitution)
        .field("drag", physics.drag)
        .field("maxSpeed", physics.maxSpeed)
        .field("ballRadius", physics.ballRadius);
  });
  log_.setEarlyErrors(nullptr);
  return loaded;
}

bool Simulator::runAsLine(const std::string& prefix, std::string_view text, int number,
                          const std::function<void()>& body) {
  if (text.ends_with('\r')) text.remove_suffix(1);
  log_.startLine(prefix);
  lineNumber_ = number;
  if (trace_) trace_->event("line").field("number", number).field("text", text);
  body();
  return log_.endLine();
}

bool Simulator::runLine(std::string_view line, int number) {
  const ConsoleLine parsed = splitConsoleLine(line);
  if (parsed.skipped()) return true;
  return runAsLine(SessionLog::prefixOf(source_, number), line, number, [&] {
    const std::vector<std::string>& words = parsed.words;
    if (!parsed.error.empty()) {
      log_.error(parsed.error);
    } else if (const SimCommand* command = commands_.find(words[0])) {
      // The simulator's own settings are on the console too; their lines are its own.
      runSimCommand(*command, words);
    } else if (const testhost::Setting* setting = host_.console().findSetting(words[0])) {
      runSettingLine(*setting, words);
    } else if (host_.console().findCommand(words[0]) != nullptr) {
      runPluginCommand(words);
    } else {
      log_.error(noSuchName(words[0], "; help lists them all"));
    }
  });
}

void Simulator::runSettingLine(const testhost::Setting& setting,
                               const std::vector<std::string>& words) {
  if (words.size() == 1) {
    say() << setting.name << " \"" << support::shownText(setting.value) << "\"\n";
    return;
  }
  host_.console().set(words[0], joined(words, 1));
  stepper_.box().afterSetting();
}

void Simulator::runPluginCommand(const std::vector<std::string>& words) {
  // The host hands a plug-in's command no arguments: its handlers read none.
  if (words.size() > 1) {
    log_.error(words[0] + ": takes no arguments, got " + std::to_string(words.size() - 1));
    return;
  }
  const BoxWatch::Reading before = stepper_.box().reading();
  host_.console().execute(words[0], {});
  if (const std::string news = stepper_.box().afterCommand(words[0], before); !news.empty()) {
    say() << news << '\n';
  }
}

void Simulator::runSimCommand(const SimCommand& command, const std::vector<std::string>& words) {
  const std::vector<std::string> args(words.begin() + 1, words.end());
  const std::variant<std::size_t, CommandError> form = command.arguments.match(args);
  CommandResult result;
  if (const std::size_t* fitting = std::get_if<std::size_t>(&form)) {
    Arguments given{args, *fitting, {}};
    result = command.arguments.read(args, *fitting, given.values);
    if (!result) result = command.run(given);
  } else {
    result = std::get<CommandError>(form);
  }
  if (!result) return;
  const auto given = static_cast<std::int64_t>(args.size());
  if (result->kind == CommandError::Kind::Failed) {
    log_.error(command.name + ": " + result->reason);
  } else if (command.arguments.none()) {
    log_.error(command.name + ": takes no arguments, got " + std::to_string(given));
  } else {
    log_.error(command.name + ": got " + counted(given, "argument") +
               "; usage: " + command.synopsis());
  }
}

std::string Simulator::noSuchName(std::string_view word, std::string_view otherwise) const {
  const std::string hint = didYouMean(word, names());
  return "there is no setting or command named \"" + support::abbreviated(word) + "\"" +
         (hint.empty() ? std::string(otherwise) : hint);
}

std::vector<std::string> Simulator::names() const {
  std::vector<std::string> names;
  for (const testhost::Setting& setting : host_.console().settings()) {
    if (!setting.host) names.push_back(setting.name);
  }
  for (const testhost::Command& command : host_.console().commands()) names.push_back(command.name);
  for (const SimCommand& command : commands_.all()) names.push_back(command.name);
  return names;
}

void Simulator::addCommand(std::string name, std::string usage, std::string help, CommandRun run,
                           SimCommand::Kind kind) {
  commands_.add({std::move(name), Usage(usage), std::move(help), std::move(run), kind});
}

void Simulator::addCommand(std::string_view name, CommandRun run) {
  const CommandDefinition* defined = findCommandDefinition(name);
  if (defined == nullptr) throw std::logic_error("no line is defined as " + std::string(name));
  commands_.add({defined->name, defined->usage, defined->help, std::move(run), defined->kind});
}

void Simulator::removeCommand(std::string_view name) { commands_.remove(name); }

bool Simulator::takesFile(std::string_view command) { return tolvek_sim::takesFile(command); }

std::vector<std::string> Simulator::choicesOf(std::string_view name) const {
  if (const SimCommand* own = commands_.find(name)) return own->arguments.firstChoices();
  const testhost::Setting* setting = host_.console().findSetting(name);
  return setting && !setting->host ? settingChoices(*setting) : std::vector<std::string>{};
}

bool Simulator::isCommand(std::string_view word) const {
  const SimCommand* own = commands_.find(word);
  return host_.console().findCommand(word) != nullptr ||
         (own != nullptr && own->kind == SimCommand::Kind::Command);
}

std::size_t Simulator::helpWidth() const {
  constexpr std::size_t kWithoutTerminal = 80;
  const std::size_t columns = columns_ ? columns_() : 0;
  return columns > 0 ? columns : kWithoutTerminal;
}

bool Simulator::run(LineSource& lines) {
  if (source_ == nullptr) typedSession_ = lines.typed();
  LineSource* const outer = std::exchange(source_, &lines);
  bool fine = true;
  int number = 0;
  while (!ended_ && !outputs_.failure()) {
    // What the log holds is on the terminal before a prompt asks for more.
    log_.stream().flush();
    const std::optional<std::string> line = lines.next();
    if (line) fine = runLine(*line, ++number) && fine;
    outputs_.check();
    // Ctrl-C stops a file a person sourced; the prompt they typed it at comes back.
    if (pendingStop() == SIGINT && typedSession_ && !lines.typed()) {
      sayLine("stopped by Ctrl-C; the rest of " + lines.name() + " is not run");
      break;
    }
    if (const int signal = pendingStop(); signal != 0) {
      onStop(signal, line.has_value(), number);
      fine = fine && !ended_;
    }
    if (!line && !ended_) {
      if (const std::optional<std::string> failure = lines.failure()) {
        log_.startLine(SessionLog::prefixOf(source_, number + 1));
        log_.error(*failure + "; the rest of the lines are not run");
        log_.endLine();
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
  log_.startLine(lineRead ? SessionLog::prefixOf(source_, number) : "");
  log_.error(std::string("stopped by ") + stopName(signal) + "; the rest of the lines are not run");
  log_.endLine();
}

bool Simulator::runScript(std::istream& script, const std::string& name) {
  ScriptLines lines(script, name);
  return run(lines);
}

std::int64_t Simulator::runTicks(std::int64_t count) {
  return stepper_.runTicks(count, log_.quiet() ? nullptr : progressTerminal_, logOut_);
}

std::string Simulator::summary() const {
  std::string text = "summary: " + counted(ticks(), "tick") + " (" + secondsText(ticks()) + "), " +
                     counted(frames(), "frame") + ", " + counted(bounces(), "bounce") + ", " +
                     counted(errors(), "error");
  const double seconds = stepper_.tickSeconds();
  if (timing_ && ticks() > 0 && seconds > 0) {
    text +=
        ", " + std::to_string(std::llround(static_cast<double>(ticks()) / seconds)) + " ticks/s";
  }
  return text;
}

}  // namespace tolvek_sim
