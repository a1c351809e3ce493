// The session's core: the run loop over a source of lines and the dispatch of each line to
// the simulator's command, the plug-in's setting or the plug-in's command it names.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "tolvek-sim/commands/CommandTable.h"
#include "tolvek-sim/lines/LineSource.h"
#include "tolvek-sim/session/LineNames.h"
#include "tolvek-sim/session/SessionParts.h"
#include "tolvek-sim/session/SessionTerminal.h"
#include "tolvek-sim/session/SettingsPort.h"
#include "tolvek-sim/session/TickTaker.h"

namespace tolvek_sim {

/// A headless free-play session: the replacement host with the plug-in loaded, the world
/// and its stepper, and console lines that drive both through one table of commands: the
/// plug-in's settings and commands, and the simulator's own. The core runs lines and
/// dispatches each; its rooms each hold one thing: the parts every line reaches
/// (SessionParts), the names of the lines (LineNames), the settings file's port
/// (SettingsPort), the terminal (SessionTerminal) and the live session's hook (TickTaker).
/// All of it runs on the session's thread.
class Simulator final : public SessionParts, public LineNames {
 public:
  /// A session logging to `log`; load() brings the plug-in in.
  explicit Simulator(std::ostream& log);
  /// Unloads the plug-in first, while the commands its handlers may reach are there.
  ~Simulator();

  /// Runs one console line; `number` counts from 1 in its script. False when the line was
  /// not understood or something it ran reported an error.
  bool runLine(std::string_view line, int number);
  /// Runs the lines of `lines` until they end (a read that failed or a line too long being an
  /// error), a line says exit or quit, a signal asks to stop (see StopSignals.h) or an output
  /// fails (outputs().failure()): Ctrl-C stops a typed command and the prompt comes back, and
  /// ends a script as an error. False when any line failed.
  bool run(LineSource& lines);
  /// Runs every line of a script read from `script`; `name` names it in errors.
  bool runScript(std::istream& script, const std::string& name);
  /// Runs `body` as line `number`, `text`, named by `prefix` ("s.cfg:3: ") in each error
  /// logged meanwhile. False when an error was logged.
  bool runAsLine(const std::string& prefix, std::string_view text, int number,
                 const std::function<void()>& body);

  /// True once exit or quit was given or a signal ended the session: no line runs after.
  bool ended() const { return ended_; }
  /// Ends the session, as exit does: no line runs after the one running.
  void end() { ended_ = true; }
  /// The signal whose stop ended the session (SIGINT, SIGTERM, SIGHUP); 0 when none did.
  int endedBy() const { return endedBy_; }
  /// True when a person types the lines, those of files they source included.
  bool typedSession() const { return typedSession_; }
  /// The number of the line being run, from 1 in its script.
  int lineNumber() const { return lineNumber_; }

  /// Adds a command to the simulator's, which runs `run` with arguments that fit `usage`
  /// (as Usage reads it); help lists it with `help`. `run` must last until
  /// removeCommand(name).
  void addCommand(std::string name, std::string usage, std::string help, CommandRun run,
                  SimCommand::Kind kind = SimCommand::Kind::Command);
  /// Adds the line that CommandDefinitions.h defines as `name`, which runs `run` with the
  /// arguments its definition takes and reads; throws std::logic_error when none is.
  void addCommand(std::string_view name, CommandRun run);
  void removeCommand(std::string_view name);
  /// The simulator's commands and its settings' lines, in the order help lists them.
  const CommandTable& commands() const { return commands_; }

  /// Runs `count` ticks, as sim_tick does, showing their progress on the terminal unless
  /// quiet; returns the ticks run.
  std::int64_t runTicks(std::int64_t count);

  /// The session as a settings file sees it.
  SettingsSession& settingsPort() { return settingsPort_; }
  /// The terminal a person watches the session on, if any.
  SessionTerminal& terminal() { return terminal_; }
  const SessionTerminal& terminal() const { return terminal_; }
  /// What may take a sim_tick's ticks over (a live session).
  TickTaker& tickTaker() { return tickTaker_; }

 private:
  /// Runs the simulator command that `words` name, logging its error if it has one.
  void runSimCommand(const SimCommand& command, const std::vector<std::string>& words);
  /// Runs a setting's line: alone it prints the value, with words it sets it.
  void runSettingLine(const testhost::Setting& setting, const std::vector<std::string>& words);
  /// Runs a command of the plug-in, which takes no arguments, and tells the box's news.
  void runPluginCommand(const std::vector<std::string>& words);
  /// Logs the stop a signal asked for, ending the session unless it was Ctrl-C while a
  /// person types at a prompt in sight (LineSource::prompted); a script's stop is an error.
  void onStop(int signal, bool lineRead, int number);

  CommandTable commands_;  ///< the simulator's own lines, and those added above
  SettingsPort settingsPort_{*this};
  SessionTerminal terminal_;
  TickTaker tickTaker_;
  LineSource* source_ = nullptr;  ///< the lines being run, for their errors
  int lineNumber_ = 0;            ///< the number of the line being run
  bool ended_ = false;            ///< exit, quit or a signal ended the session
  int endedBy_ = 0;               ///< the signal that did
  bool typedSession_ = false;     ///< the outermost lines are typed
};

}  // namespace tolvek_sim
