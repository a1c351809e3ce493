#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "testhost/Host.h"
#include "testhost/Trace.h"
#include "tolvek-sim/commands/CommandError.h"
#include "tolvek-sim/commands/CommandTable.h"
#include "tolvek-sim/lines/LineSource.h"
#include "tolvek-sim/output/WorldCsv.h"
#include "tolvek-sim/session/BoxWatch.h"
#include "tolvek-sim/session/FileClashes.h"
#include "tolvek-sim/session/SessionLog.h"
#include "tolvek-sim/session/SessionOutputs.h"
#include "tolvek-sim/session/WorldStepper.h"
#include "tolvek-sim/settings/SettingsSession.h"

namespace tolvek_sim {

/// A headless free-play session: the replacement host with the plug-in loaded, the world
/// and its clock, and console lines that drive both through one table of commands: the
/// plug-in's settings and commands, and the simulator's own. Its parts each own one thing:
/// the log (SessionLog), the world with the box's news (WorldStepper), the outputs with
/// their clash claims (SessionOutputs) and the table of the simulator's own lines.
class Simulator final : public SettingsSession {
 public:
  /// A session logging to `log`; load() brings the plug-in in.
  explicit Simulator(std::ostream& log);
  ~Simulator();

  /// Records every host call and event to `trace` from now on; null records nothing.
  void setTrace(testhost::Trace* trace);
  /// Keeps only the errors in the log from now on.
  void setQuiet(bool quiet) { log_.setQuiet(quiet); }
  /// Asked for the terminal's width in columns whenever help is shown; 0 for no terminal,
  /// where help is 80 columns wide.
  void setColumns(std::function<std::size_t()> columns) { columns_ = std::move(columns); }
  /// Shows the progress of a long sim_tick on `terminal`; null shows none. `logOut`, when
  /// the log reaches that terminal through a thread of its own (standard output's queue),
  /// writes it out before the line is drawn: false when it cannot now, and the line waits.
  void setProgressTerminal(std::ostream* terminal, std::function<bool()> logOut = {}) {
    progressTerminal_ = terminal;
    logOut_ = std::move(logOut);
  }
  /// Writes the table of the world, a row each tick, to `csv` from now on; null writes none.
  void setCsv(WorldCsv* csv) { stepper_.setCsv(csv); }
  /// Leaves the speed out of the summary, so that logs of the same script are the same.
  void setTiming(bool on) { timing_ = on; }

  /// Loads the plug-in library. False when it could not be loaded: the error is logged, or
  /// sent to `early` when that is not null.
  bool load(const std::filesystem::path& library, std::ostream* early = nullptr);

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

  // The session as a settings file sees it.
  testhost::Console& console() override { return host_.console(); }
  bool isCommand(std::string_view word) const override;
  bool runAsLine(const std::string& prefix, std::string_view text, int number,
                 const std::function<void()>& body) override;
  void reportError(const std::string& message) override { log_.error(message); }
  void reportWait(const std::string& message) override {
    log_.notice(message);
    log_.stream().flush();
  }

  /// Logs a notice, naming the line being run when there is one.
  void reportNotice(const std::string& message) { log_.notice(message); }
  /// Where the log's other lines go: nowhere when quiet.
  std::ostream& say() { return log_.say(); }
  /// Logs `text` as one line, whatever it holds (a page's line, a file's name).
  void sayLine(std::string_view text) { log_.line(text); }
  /// The log, for those that show it elsewhere too (its listener) and echo lines into it.
  SessionLog& log() { return log_; }

  /// True once exit or quit was given or a signal ended the session: no line runs after.
  bool ended() const { return ended_; }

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

  /// Every name a console line can start with: the settings and commands the plug-in
  /// registered and the simulator's settings and commands, in the order help lists them.
  std::vector<std::string> names() const;
  /// The few words that may follow `name`, for Tab to complete: a command's choices
  /// ("arena", "open") or a setting's (settingChoices: "0" and "1" for a switch); empty for
  /// others.
  std::vector<std::string> choicesOf(std::string_view name) const;
  /// True for the simulator's commands whose argument is a file name.
  static bool takesFile(std::string_view command);
  /// The error for a word that names nothing, with the nearest names as a hint, or
  /// `otherwise` when none is near.
  std::string noSuchName(std::string_view word, std::string_view otherwise = "") const;
  /// How wide help is: the terminal's width, or 80 columns.
  std::size_t helpWidth() const;

  /// Ends the session, as exit does: no line runs after the one running.
  void end() { ended_ = true; }
  /// The signal whose stop ended the session (SIGINT, SIGTERM, SIGHUP); 0 when none did.
  int endedBy() const { return endedBy_; }
  /// True when a person types the lines, those of files they source included.
  bool typedSession() const { return typedSession_; }
  /// The number of the line being run, from 1 in its script.
  int lineNumber() const { return lineNumber_; }

  /// Runs `count` ticks, as sim_tick does; returns the ticks run.
  std::int64_t runTicks(std::int64_t count);
  /// What may take a sim_tick's ticks over, to run them in slices later (a live session,
  /// whose pages are served meanwhile): true when it took them. Empty takes none.
  using TickTaker = std::function<bool(std::int64_t count)>;
  void setTickTaker(TickTaker taker) { tickTaker_ = std::move(taker); }
  /// True when the ticks of a sim_tick were taken over.
  bool takeTicks(std::int64_t count) { return tickTaker_ && tickTaker_(count); }

  /// What the session writes for a person, and the failure that ended the run, if one did.
  SessionOutputs& outputs() { return outputs_; }
  const SessionOutputs& outputs() const { return outputs_; }

  /// The summary line: ticks run, frames drawn, bounces, errors and, unless timing is off,
  /// ticks per second.
  std::string summary() const;

  testhost::Host& host() { return host_; }
  const testhost::Host& host() const { return host_; }
  /// The world stepper, for the commands and for those that show the session as it
  /// runs.
  WorldStepper& stepper() { return stepper_; }
  const WorldStepper& stepper() const { return stepper_; }
  std::int64_t ticks() const { return stepper_.ticks(); }
  std::int64_t frames() const { return stepper_.frames(); }
  std::int64_t bounces() const { return stepper_.bounces(); }
  std::int64_t errors() const { return log_.errors(); }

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

  testhost::Host host_;
  SessionLog log_;
  WorldStepper stepper_;
  SessionOutputs outputs_;
  testhost::Trace* trace_ = nullptr;
  std::ostream* progressTerminal_ = nullptr;  ///< where long runs show progress, if anywhere
  std::function<bool()> logOut_;              ///< writes the log out before the progress
  std::function<std::size_t()> columns_;      ///< the terminal's width, if asked
  TickTaker tickTaker_;                       ///< takes a long sim_tick over, when set
  LineSource* source_ = nullptr;              ///< the lines being run, for their errors
  int lineNumber_ = 0;                        ///< the number of the line being run
  bool timing_ = true;
  bool ended_ = false;         ///< exit, quit or a signal ended the session
  int endedBy_ = 0;            ///< the signal that did
  bool typedSession_ = false;  ///< the outermost lines are typed
  CommandTable commands_;      ///< the simulator's own lines, and those added above
};

}  // namespace tolvek_sim
