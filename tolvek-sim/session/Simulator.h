#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <istream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "testhost/Camera.h"
#include "testhost/Canvas.h"
#include "testhost/Host.h"
#include "testhost/Trace.h"
#include "tolvek-sim/world/BallPhysics.h"
#include "tolvek-sim/session/BoxWatch.h"
#include "tolvek-sim/session/CommandError.h"
#include "tolvek-sim/platform/FileClash.h"
#include "tolvek-sim/console/LineSource.h"
#include "tolvek-sim/recording/ProjectedBounds.h"
#include "tolvek-sim/recording/Recording.h"
#include "tolvek-sim/settings/SettingsSession.h"
#include "tolvek-sim/output/WorldCsv.h"

namespace tolvek_sim {

class TickProgress;

/// A headless free-play session: the replacement host with the plug-in loaded, a world that
/// runs at 120 ticks a second, and console lines that drive both. Writes the log to `log`:
/// errors, what lines print, and a line of news whenever the plug-in's box changes.
class Simulator final : public SettingsSession {
 public:
  /// A session logging to `log`; load() brings the plug-in in.
  explicit Simulator(std::ostream& log);
  ~Simulator();

  /// Records every host call and event to `trace` from now on; null records nothing.
  void setTrace(testhost::Trace* trace);

  /// Keeps only the errors in the log from now on.
  void setQuiet(bool quiet) { quiet_ = quiet; }
  /// Shows the progress of a long sim_tick on `terminal`; null shows none.
  void setProgressTerminal(std::ostream* terminal) { progressTerminal_ = terminal; }

  /// Loads the plug-in library. False when it could not be loaded (the error is logged).
  bool load(const std::filesystem::path& library);

  /// Runs one console line; `number` counts from 1 in its script. False when the line was
  /// not understood or something it ran reported an error.
  bool runLine(std::string_view line, int number);

  /// Runs the lines of `lines` until they end, a line says exit or quit, a signal asks to
  /// stop (see StopSignals.h) or an output fails (outputFailure): Ctrl-C stops a typed
  /// command and the prompt comes back, and ends a script as an error. False when any line
  /// failed.
  bool run(LineSource& lines);
  /// Runs every line of a script read from `script`; `name` names it in errors.
  bool runScript(std::istream& script, const std::string& name);

  /// Runs `body` as line `number`, `text`, that `prefix` names ("s.cfg:3: "): the trace
  /// records the line, and each error or notice reported meanwhile starts with the prefix.
  /// False when an error was reported.
  bool runAsLine(const std::string& prefix, std::string_view text, int number,
                 const std::function<void()>& body) override;
  /// True when `word` names a command: the plug-in's or the simulator's.
  bool isCommand(std::string_view word) const override;

  /// True once exit or quit was given or a signal ended the session: no line runs after.
  bool ended() const { return ended_; }

  /// Every name a console line can start with: the settings and commands the plug-in
  /// registered and the simulator's commands, in the order help lists them.
  std::vector<std::string> names() const;
  /// True for the simulator's commands whose argument is a file name.
  static bool takesFile(std::string_view command);

  /// Runs `count` ticks, timing them, until a signal asks to stop (see StopSignals.h): what
  /// sim_tick does. Returns the ticks run. A tick allocates nothing once the first frame has
  /// been drawn.
  std::int64_t runTicks(std::int64_t count);
  /// Writes the table of the world, a row each tick, to `csv` from now on; null writes none.
  void setCsv(WorldCsv* csv) { csv_ = csv; }

  /// Draws a frame of the current state, as the world's clock would, and gives its
  /// picture as SVG: the box, the car, the ball and its path all seen from the camera now.
  std::string picture();
  /// Draws a frame and writes its picture to `path`, whole or not at all. False when it
  /// could not be written, which ends the run (outputFailure); so for the two below.
  bool writePicture(const std::filesystem::path& path);
  /// Writes the replay page of the session so far to `path`.
  bool writeReplay(const std::filesystem::path& path);
  /// Writes the plots of the session so far to `path` as SVG.
  bool writePlot(const std::filesystem::path& path);

  /// The files the run reads and writes itself, which no sim_svg or sim_replay may write.
  void setRunFiles(std::vector<RunFile> files) { runFiles_ = std::move(files); }
  /// Asked after each line for an output that failed, which ends the run: its message
  /// ("cannot write the trace "t": No space left on device"), or nothing while all is well.
  using OutputCheck = std::function<std::optional<std::string>()>;
  void setOutputCheck(OutputCheck check) { outputCheck_ = std::move(check); }
  /// Why the run ended early, an output having failed; nothing while all is well.
  const std::optional<std::string>& outputFailure() const { return outputFailure_; }

  /// Logs an error, naming the line being run when there is one, and counts it.
  void reportError(const std::string& message) override;
  /// Logs a notice, naming the line being run when there is one: something changed that
  /// the user should know of, which is no error (a value clamped to a limit).
  void reportNotice(const std::string& message);
  /// Where the log's other lines go: nowhere when quiet.
  std::ostream& say();

  /// The summary line: ticks run, frames drawn, bounces, errors and, unless timing is off,
  /// ticks per second.
  std::string summary() const;
  /// Leaves the speed out of the summary, so that logs of the same script are the same.
  void setTiming(bool on) { timing_ = on; }

  testhost::Host& host() { return host_; }
  testhost::Console& console() override { return host_.console(); }
  std::int64_t ticks() const { return tick_; }
  std::int64_t frames() const { return frames_; }
  std::int64_t bounces() const { return bounces_; }
  std::int64_t errors() const { return errors_; }

 private:
  /// Runs a simulator command, logging its error if it has one; false when the first word
  /// names no simulator command.
  bool runSimCommand(const std::vector<std::string>& words);
  // The simulator commands: each takes the words after its name.
  using Words = std::vector<std::string>;
  struct SimCommand;
  /// Every simulator command, in the order help lists them.
  static const std::vector<SimCommand>& simCommands();
  CommandResult simTick(const Words& args);
  CommandResult simBall(const Words& args);
  CommandResult simCar(const Words& args);
  CommandResult simFreeplay(const Words& args);
  CommandResult simWorld(const Words& args);
  CommandResult simGravity(const Words& args);
  CommandResult simRestitution(const Words& args);
  CommandResult simDrag(const Words& args);
  CommandResult simMaxSpeed(const Words& args);
  CommandResult simBallRadius(const Words& args);
  /// A number setting of the world: alone, the command prints `value` after `name`; with a
  /// number from `min` to `max`, its `argument` in the usage, it sets it.
  CommandResult worldNumber(const Words& args, const char* name, const char* argument, float& value,
                            float min, float max);
  CommandResult simFps(const Words& args);
  CommandResult simCanvas(const Words& args);
  CommandResult simCamera(const Words& args);
  CommandResult simFrame(const Words& args);
  CommandResult simSvg(const Words& args);
  CommandResult simReplay(const Words& args);
  CommandResult simPrint(const Words& args);
  CommandResult simEcho(const Words& args);
  CommandResult simHelp(const Words& args);
  CommandResult simExit(const Words& args);
  /// Takes `path` as the output, `what` ("the picture"), of the line being run, or fails
  /// when it is a file the run reads or writes already.
  CommandResult claimOutput(const std::string& path, const char* what);
  /// The help of the one name, or a failure naming the nearest names.
  CommandResult helpOn(const std::string& name);
  /// The error for a word that names nothing, with the nearest names as a hint, or
  /// `otherwise` when none is near.
  std::string noSuchName(std::string_view word, std::string_view otherwise = "") const;
  void tick();
  void drawFrame();
  /// Writes `text` to `path`, `what` ("the picture"), whole; false when it could not, which
  /// ends the run.
  bool writeFile(const std::filesystem::path& path, const char* what, const std::string& text);
  std::vector<std::string> legend() const;
  /// The world's settings in one line: "world arena, gravity 650, ...".
  std::string worldText() const;
  /// Logs a velocity the plug-in gave the ball, counting it as a bounce when it changed.
  void onBallVelocitySet(Vector before, Vector after);
  /// "demo.txt:12: " for line `number` of the lines being run; empty when they are typed.
  std::string linePrefix(int number) const;
  /// Logs and counts the stop a signal asked for, ending the session unless it was Ctrl-C
  /// while a person types.
  void onStop(int signal, bool lineRead, int number);

  /// The last velocity the plug-in gave the ball.
  struct Bounce {
    std::int64_t tick;  ///< ticks completed when it was given
    Vector before;      ///< the ball's velocity before
    Vector after;       ///< the velocity given
  };

  std::ostream& log_;
  std::ostream nowhere_{nullptr};  ///< swallows what a quiet session does not log
  testhost::Host host_;
  testhost::Trace* trace_ = nullptr;
  std::vector<RunFile> runFiles_;  ///< the run's own files and each output of a line so far
  OutputCheck outputCheck_;
  std::optional<std::string> outputFailure_;
  /// The game function run on every tick, made a text once: its hooks take a std::string.
  const std::string vehicleInputEvent_;
  BallPhysics physics_;
  double framesPerSecond_ = BallPhysics::kTicksPerSecond;
  double frameClock_ = 0;  ///< frames due, in frames; one is drawn whenever it reaches 1
  testhost::Camera camera_;
  ProjectedBounds projection_;  ///< the camera, noting where each frame drew the box
  testhost::Canvas canvas_;
  Recording recording_;
  WorldCsv* csv_ = nullptr;
  BoxWatch box_;                      ///< the box as the host sees it, for the news
  std::optional<Bounce> lastBounce_;  ///< for sim_print; nothing before the first bounce

  std::int64_t tick_ = 0;
  std::int64_t frames_ = 0;
  std::int64_t bounces_ = 0;
  std::int64_t errors_ = 0;
  double tickSeconds_ = 0;  ///< wall-clock time spent running ticks
  bool timing_ = true;
  bool quiet_ = false;                        ///< only errors go to the log
  bool ended_ = false;                        ///< exit, quit or a signal ended the session
  std::ostream* progressTerminal_ = nullptr;  ///< where long runs show progress, if anywhere
  TickProgress* progress_ = nullptr;          ///< the progress line of the ticks running, if any
  LineSource* source_ = nullptr;              ///< the lines being run, for their errors
  std::string errorPrefix_;                   ///< names the line being run, for its errors
  int lineNumber_ = 0;                        ///< the number of the line being run
  bool lineFailed_ = false;                   ///< an error was reported while the current line ran
};

}  // namespace tolvek_sim
