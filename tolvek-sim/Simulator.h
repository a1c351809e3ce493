#pragma once

#include <cstdint>
#include <filesystem>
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
#include "tolvek-sim/BallPhysics.h"
#include "tolvek-sim/BallTrail.h"
#include "tolvek-sim/CommandError.h"
#include "tolvek-sim/ProjectedBounds.h"
#include "tolvek-sim/Recording.h"
#include "tolvek-sim/WorldCsv.h"

namespace tolvek_sim {

/// A headless free-play session: the replacement host with the plug-in loaded, a world that
/// runs at 120 ticks a second, and console lines that drive both. Writes the log to `log`.
class Simulator {
 public:
  /// A session logging to `log`; load() brings the plug-in in.
  explicit Simulator(std::ostream& log);
  ~Simulator();

  /// Records every host call and event to `trace` from now on; null records nothing.
  void setTrace(testhost::Trace* trace);

  /// Loads the plug-in library. False when it could not be loaded (the error is logged).
  bool load(const std::filesystem::path& library);

  /// Runs one console line; `number` counts from 1 in its script. False when the line was
  /// not understood or something it ran reported an error.
  bool runLine(std::string_view line, int number);

  /// Runs every line of a script; `source` names it in errors ("" for the main script).
  /// A prompt is written before each line when `prompt` is set. False when any line failed.
  bool runScript(std::istream& script, const std::string& source, bool prompt = false);

  /// Runs `count` ticks, timing them: what sim_tick does. A tick allocates nothing once the
  /// first frame has been drawn.
  void runTicks(std::int64_t count);
  /// Writes the table of the world, a row each tick, to `csv` from now on; null writes none.
  void setCsv(WorldCsv* csv) { csv_ = csv; }

  /// Writes the picture of the current state to `path`. False, with the error logged,
  /// when it could not be written.
  bool writePicture(const std::filesystem::path& path);
  /// Writes the replay page of the session so far to `path`; false, with the error logged,
  /// when it could not be written.
  bool writeReplay(const std::filesystem::path& path);
  /// Writes the plots of the session so far to `path` as SVG; false, with the error
  /// logged, when it could not be written.
  bool writePlot(const std::filesystem::path& path);

  /// Logs an error, naming the line being run when there is one, and counts it.
  void reportError(const std::string& message);

  /// The summary line: ticks run, frames drawn, bounces, errors and, unless timing is off,
  /// ticks per second.
  std::string summary() const;
  /// Leaves the speed out of the summary, so that logs of the same script are the same.
  void setTiming(bool on) { timing_ = on; }

  testhost::Host& host() { return host_; }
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
  /// number from `min` to `max` it sets it.
  CommandResult worldNumber(const Words& args, const char* name, float& value, float min,
                            float max);
  CommandResult simFps(const Words& args);
  CommandResult simCanvas(const Words& args);
  CommandResult simCamera(const Words& args);
  CommandResult simFrame(const Words& args);
  CommandResult simSvg(const Words& args);
  CommandResult simReplay(const Words& args);
  CommandResult simPrint(const Words& args);
  CommandResult simHelp(const Words& args);
  void tick();
  void drawFrame();
  /// Writes `text` to `path` whole; false, with the error logged, when it could not.
  bool writeFile(const std::filesystem::path& path, const std::string& text);
  std::vector<std::string> legend() const;
  /// The world's settings in one line: "world arena, gravity 650, ...".
  std::string worldText() const;
  /// Logs a velocity the plug-in gave the ball, counting it as a bounce when it changed.
  void onBallVelocitySet(Vector before, Vector after);

  std::ostream& log_;
  testhost::Host host_;
  testhost::Trace* trace_ = nullptr;
  /// The game function run on every tick, made a text once: its hooks take a std::string.
  const std::string vehicleInputEvent_;
  BallPhysics physics_;
  double framesPerSecond_ = BallPhysics::kTicksPerSecond;
  double frameClock_ = 0;  ///< frames due, in frames; one is drawn whenever it reaches 1
  testhost::Camera camera_;
  ProjectedBounds projection_;  ///< the camera, noting what each frame projects
  testhost::Canvas canvas_;
  BallTrail trail_;
  Recording recording_;
  WorldCsv* csv_ = nullptr;

  std::int64_t tick_ = 0;
  std::int64_t frames_ = 0;
  std::int64_t bounces_ = 0;
  std::int64_t errors_ = 0;
  double tickSeconds_ = 0;  ///< wall-clock time spent running ticks
  bool timing_ = true;
  std::string source_;       ///< names the script being run, for its errors
  std::string errorPrefix_;  ///< names the line being run, for its errors
  bool lineFailed_ = false;  ///< an error was reported while the current line ran
};

}  // namespace tolvek_sim
