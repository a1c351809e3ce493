/*
 * Holds the table of the simulator's own commands and the functions that run them. A handler gets
 * arguments that already fit its usage, so it indexes them without checking their count. Those
 * that take numbers read them through readNumber() or readWholeNumber(), and change the world,
 * clock or canvas only once their arguments have been accepted. A refusal travels back as a
 * CommandResult, which tests true when it holds an error.
 */
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "testhost/NumberText.h"
#include "tolvek-sim/console/StreamLines.h"
#include "tolvek-sim/platform/StopSignals.h"
#include "tolvek-sim/platform/TextFile.h"
#include "tolvek-sim/session/SimCommand.h"
#include "tolvek-sim/session/TickText.h"
#include "tolvek-sim/session/Usage.h"
#include "tolvek-sim/text/Text.h"

namespace tolvek_sim {

namespace {

/// The farthest a position may lie from the origin along each axis, and the fastest a
/// velocity may be on each, in units and units/s: far past the arena, and small enough that
/// no tick can make a number of the world infinite.
constexpr double kFarthest = 1e6;
/// The most ticks one sim_tick runs: years of the game's time.
constexpr std::int64_t kMostTicks = 1'000'000'000'000;
/// The strongest gravity, either way, in units/s^2.
constexpr float kStrongestGravity = 1e5;
/// The largest canvas each way, in pixels.
constexpr std::int64_t kLargestCanvas = 16384;

/// "argument 3 (Z), "abc","; how every refusal of an argument starts.
std::string argumentText(std::size_t position, const char* name, const std::string& text) {
  return "argument " + std::to_string(position) + " (" + name + "), \"" +
         testhost::abbreviated(text) + "\",";
}

/// A limit as a person reads it: a whole number in full, 1000000 rather than 1e+06.
std::string limitText(double limit) {
  // The size is tested before the cast, which would be undefined for a value past 64 bits. A limit
  // with a fraction, such as 0.5, goes to floatText() instead.
  if (std::fabs(limit) < 1e15 && limit == std::floor(limit)) {
    return std::to_string(static_cast<std::int64_t>(limit));
  }
  return testhost::floatText(static_cast<float>(limit));
}

/// Reads `number` as a number from `low` to `high`, in `unit` when that is not empty: the
/// number in argument `position` (from 1), named `name` in the usage, which was typed as
/// `typed` (with its unit after it); the error naming what was typed and the range when it
/// is none.
CommandResult readNumber(std::string_view number, const std::string& typed, std::size_t position,
                         const char* name, double low, double high, std::string_view unit,
                         float& out) {
  using Kind = testhost::NumberReading::Kind;
  const testhost::NumberReading reading = testhost::readNumberText(number);
  std::string range = "; it takes numbers from " + limitText(low) + " to " + limitText(high);
  if (!unit.empty()) range += " " + std::string(unit);
  // Puts the parts of a refusal together: "abc" given for F reads: argument 1 (F), "abc", is not a
  // number; it takes numbers from 0 to 120.
  const auto refused = [&](const char* problem) {
    return CommandError::failed(argumentText(position, name, typed) + problem + range);
  };
  if (reading.kind == Kind::NotANumber) return refused(" is not a number");
  if (reading.kind == Kind::NotFinite) return refused(" is not a finite number");
  // A Number rounds to a finite float, which is what the command gets and what is checked.
  const float value = reading.kind == Kind::Number ? static_cast<float>(reading.value) : 0;
  // An OutOfRange reading has no usable value and stands as 0 above, which many ranges would
  // accept, so its kind is tested too. Both bounds are inclusive and judged on the rounded float:
  // 1.00000000001 against a high of 1 becomes 1 and passes.
  if (reading.kind == Kind::OutOfRange || value < low || value > high) {
    return refused(" is out of range");
  }
  // The only write to `out`: a refused argument leaves it untouched. worldNumber() depends on
  // this, since it passes a number of the live world.
  out = value;
  return {};
}

/// Reads argument `position` (from 1) of `args`, named `name` in the usage, as a number
/// from `low` to `high`.
CommandResult readNumber(const Arguments& args, std::size_t position, const char* name, double low,
                         double high, float& out) {
  const std::string& text = args[position - 1];
  // The text goes in twice, as the number to read and as what was typed; the two differ only when
  // a unit follows the number, as in simTick().
  return readNumber(text, text, position, name, low, high, "", out);
}

/// Reads the first `count` arguments as positions or velocities, named `names`.
CommandResult readNumbers(const Arguments& args, const char* const* names, std::size_t count,
                          float* out) {
  for (std::size_t i = 0; i < count; ++i) {
    // Stops at the first refusal, by when the earlier entries of `out` are already written.
    // Callers therefore pass a local array and use it only after success.
    if (CommandResult error = readNumber(args, i + 1, names[i], -kFarthest, kFarthest, out[i])) {
      return error;
    }
  }
  return {};
}

/// Reads argument `position` as a whole number from `low` to `high`.
CommandResult readWholeNumber(const Arguments& args, std::size_t position, const char* name,
                              std::int64_t low, std::int64_t high, std::int64_t& out) {
  const std::string& text = args[position - 1];
  const std::string range =
      "; it takes whole numbers from " + std::to_string(low) + " to " + std::to_string(high);
  // Empty both for text that is no whole number and for one too large for 64 bits; the digits test
  // below tells these apart for the message.
  const std::optional<std::int64_t> number = wholeNumber(text);
  if (number && *number >= low && *number <= high) {
    out = *number;
    return {};
  }
  // Digits past what 64 bits hold are still a whole number, only a far too large one.
  const std::size_t sign = text.starts_with('-') ? 1 : 0;
  // Needs at least one character after the sign, so a lone "-" does not count as digits.
  const bool digits =
      text.size() > sign && text.find_first_not_of("0123456789", sign) == std::string::npos;
  // 99999999999999999999 does not fit in 64 bits but is all digits, so it is out of range; 2.5 is
  // not a whole number.
  if (number || digits) {
    return CommandError::failed(argumentText(position, name, text) + " is out of range" + range);
  }
  return CommandError::failed(argumentText(position, name, text) + " is not a whole number" +
                              range);
}

}  // namespace

// Built on the first call and constant from then on, so pointers into it stay valid. The ranges
// and defaults in the help are plain text: a change to a limit such as kMostTicks, kFarthest or
// kLargestCanvas has to be made here as well. Two names may share one handler, as help and
// sim_help do.
const std::vector<SimCommand>& Simulator::simCommands() {
  static const std::vector<SimCommand> kCommands{{
      {"sim_tick", "[N]",
       "runs N ticks of 1/120 s (default 1), up to 1000000000000; with an s after it, N seconds "
       "(2.5s runs 300 ticks)",
       &Simulator::simTick},
      {"sim_ball", "X Y Z VX VY VZ | none",
       "puts the ball at X Y Z (units) moving at VX VY VZ (units/s), each from -1000000 to "
       "1000000, or removes it",
       &Simulator::simBall},
      {"sim_car", "X Y Z | none",
       "puts the car at X Y Z (units, from -1000000 to 1000000), or ends the local game",
       &Simulator::simCar},
      {"sim_freeplay", "0|1", "ends or starts free play", &Simulator::simFreeplay},
      {"sim_world", "[arena|open]",
       "prints or sets the room: the arena, or a floor alone (default arena)",
       &Simulator::simWorld},
      {"sim_gravity", "[G]",
       "prints or sets gravity, downwards, -100000 to 100000 units/s^2 (default 650)",
       &Simulator::simGravity},
      {"sim_restitution", "[E]",
       "prints or sets the share of speed kept off a surface, 0 to 1 (default 0.6)",
       &Simulator::simRestitution},
      {"sim_drag", "[D]",
       "prints or sets the share of velocity lost a second, 0 to 120 (default 0.03)",
       &Simulator::simDrag},
      {"sim_max_speed", "[S]",
       "prints or sets the ball's greatest speed, 0 to 1000000 units/s (default 6000)",
       &Simulator::simMaxSpeed},
      {"sim_ball_radius", "[R]",
       "prints or sets the ball's radius, 0 to 1000 units (default 92.75)",
       &Simulator::simBallRadius},
      {"sim_fps", "F", "draws F frames a second, 0 to 120", &Simulator::simFps},
      {"sim_canvas", "W H", "sets the canvas's size, 1 to 16384 pixels each way",
       &Simulator::simCanvas},
      {"sim_camera", "X Y Z TX TY TZ [FOV]",
       "places the camera at X Y Z looking at TX TY TZ (units, from -1000000 to 1000000), "
       "seeing FOV degrees across, 1 to 179 (default 90)",
       &Simulator::simCamera},
      {"sim_frame", "", "draws one frame now", &Simulator::simFrame},
      {"sim_svg", "FILE", "draws a frame and writes its picture", &Simulator::simSvg},
      {"sim_replay", "FILE", "writes the replay page of the session so far (HTML)",
       &Simulator::simReplay},
      {"source", "FILE", "runs the lines of a script file, then goes on with the next line",
       &Simulator::simSource},
      {"sim_print", "", "prints the tick, free play, the car, the ball and the box",
       &Simulator::simPrint},
      {"sim_echo", "[TEXT...]", "prints the text", &Simulator::simEcho},
      {"help", "[NAME]", "lists every setting and command, or tells of one", &Simulator::simHelp},
      {"sim_help", "[NAME]", "another name for help", &Simulator::simHelp},
      {"exit", "", "ends the session, as the end of the lines does", &Simulator::simExit},
      {"quit", "", "another name for exit", &Simulator::simExit},
  }};
  return kCommands;
}

// Gives the console's settings, then its commands, then the simulator's commands. Nothing is
// sorted or made unique, so a name held in two places comes twice.
std::vector<std::string> Simulator::names() const {
  std::vector<std::string> names;
  for (const testhost::Setting& setting : host_.console().settings()) names.push_back(setting.name);
  for (const testhost::Command& command : host_.console().commands()) names.push_back(command.name);
  for (const SimCommand* command : allCommands()) names.emplace_back(command->name);
  return names;
}

// Looks in the fixed table alone and compares names exactly, case included; null when there is
// none.
const SimCommand* Simulator::findSimCommand(std::string_view name) {
  for (const SimCommand& command : simCommands()) {
    if (name == command.name) return &command;
  }
  return nullptr;
}

// The fixed table is searched first, so an added command with the name of one in the table is not
// reached. Among added commands of one name, the first added is found.
const SimCommand* Simulator::findCommand(std::string_view name) const {
  if (const SimCommand* own = findSimCommand(name)) return own;
  for (const SimCommand& command : added_) {
    if (name == command.name) return &command;
  }
  return nullptr;
}

// The pointers into added_ are for immediate use: addCommand() and removeCommand() change what
// they point into.
std::vector<const SimCommand*> Simulator::allCommands() const {
  std::vector<const SimCommand*> all;
  for (const SimCommand& command : simCommands()) all.push_back(&command);
  for (const SimCommand& command : added_) all.push_back(&command);
  return all;
}

void Simulator::addCommand(const char* name, const char* usage, const char* help,
                           std::function<CommandResult(const Arguments&)> run) {
  added_.push_back({name, usage, help, nullptr});
  added_.back().added = std::move(run);
}

// Removes every added command of that name, and does nothing when there is none. The commands of
// the fixed table cannot be removed.
void Simulator::removeCommand(std::string_view name) {
  std::erase_if(added_, [&](const SimCommand& command) { return name == command.name; });
}

// Answers from the fixed table, so an added command gives false, as an unknown name does.
bool Simulator::takesFile(std::string_view command) {
  const SimCommand* known = findSimCommand(command);
  return known != nullptr && known->arguments.takesFile();
}

bool Simulator::isCommand(std::string_view word) const {
  return host_.console().findCommand(word) != nullptr || findCommand(word) != nullptr;
}

// Without an argument it runs one tick; "300" is read as ticks and "2.5s" as seconds, which comes
// to the same 300 ticks at 120 a second.
CommandResult Simulator::simTick(const Arguments& args) {
  std::int64_t count = 1;
  if (args.size() == 1 && args[0].ends_with('s')) {
    // A time: the ticks of that many seconds, to the nearest.
    constexpr double kMostSeconds =
        kMostTicks / static_cast<std::int64_t>(BallPhysics::kTicksPerSecond);
    // Only the number is cut free of its s; args[0] goes along whole, so a refusal quotes what was
    // typed. The limit above is a whole-number division, rounded down to 8333333333 seconds, which
    // is 999999999960 ticks and so within kMostTicks.
    const std::string_view number = std::string_view(args[0]).substr(0, args[0].size() - 1);
    float seconds = 0;
    if (CommandResult error =
            readNumber(number, args[0], 1, "N", 0, kMostSeconds, "seconds", seconds)) {
      return error;
    }
    // Widened to double before multiplying, so that the product is not rounded to a float as well.
    // A time below half a tick runs nothing: 0.004s is 0.48 of a tick and gives 0.
    count = std::llround(double{seconds} * BallPhysics::kTicksPerSecond);
  } else if (args.size() == 1) {
    if (CommandResult error = readWholeNumber(args, 1, "N", 0, kMostTicks, count)) return error;
  }
  const std::int64_t done = runTicks(count);
  // A stop signal can end the ticks early. That is told but is no error of the command, and the
  // signal stays pending for run() to act on after this line.
  if (done < count) {
    say() << "sim_tick: stopped by " << stopName(pendingStop()) << " after " << done << " of "
          << count << " ticks (" << secondsText(done) << ")\n";
  }
  return {};
}

CommandResult Simulator::simBall(const Arguments& args) {
  // Form 1 is the "none" of the usage; form 0 is the six numbers.
  if (args.form == 1) {
    clock_.removeBall();
    return {};
  }
  static const char* const kNames[] = {"X", "Y", "Z", "VX", "VY", "VZ"};
  float v[6];
  // All six are read before the ball is placed, so a refused argument leaves the ball as it was.
  // `v` starts without values and is not used unless every read succeeded.
  if (CommandResult error = readNumbers(args, kNames, 6, v)) return error;
  clock_.placeBall(testhost::Body{{v[0], v[1], v[2]}, {v[3], v[4], v[5]}});
  return {};
}

CommandResult Simulator::simCar(const Arguments& args) {
  testhost::World& world = host_.world();
  if (args.form == 1) {
    // An empty car is how the world says there is none; simPrint() then prints "no car".
    world.car.reset();
    return {};
  }
  static const char* const kNames[] = {"X", "Y", "Z"};
  float v[3];
  if (CommandResult error = readNumbers(args, kNames, 3, v)) return error;
  // Replaces the whole car, not just its position: the velocity goes back to its default, since
  // the usage takes none.
  world.car = testhost::Body{{v[0], v[1], v[2]}, {}};
  return {};
}

CommandResult Simulator::simFreeplay(const Arguments& args) {
  // The usage lets only 0 and 1 through, so whatever is not "1" is 0.
  host_.world().freeplay = args[0] == "1";
  return {};
}

// Serves the settings of the physics that hold one number. `value` refers to the live number:
// without an argument it is printed after the name, in the form of the line that would set it, and
// with one it is overwritten in place, provided the argument lies from `min` to `max`.
CommandResult Simulator::worldNumber(const Arguments& args, const char* name, const char* argument,
                                     float& value, float min, float max) {
  if (args.empty()) {
    say() << name << ' ' << testhost::floatText(value) << '\n';
    return {};
  }
  return readNumber(args, 1, argument, min, max, value);
}

CommandResult Simulator::simWorld(const Arguments& args) {
  if (args.empty()) {
    say() << "sim_world " << worldShapeName(clock_.physics().shape) << '\n';
    return {};
  }
  // The usage takes only "arena" or "open", so the second case needs no test of its own.
  clock_.physics().shape = args[0] == "arena" ? WorldShape::Arena : WorldShape::Open;
  return {};
}

CommandResult Simulator::simGravity(const Arguments& args) {
  return worldNumber(args, "sim_gravity", "G", clock_.physics().gravity, -kStrongestGravity,
                     kStrongestGravity);
}

CommandResult Simulator::simRestitution(const Arguments& args) {
  return worldNumber(args, "sim_restitution", "E", clock_.physics().restitution, 0, 1);
}

CommandResult Simulator::simDrag(const Arguments& args) {
  // Beyond one tick's worth of drag a second the velocity would turn round.
  return worldNumber(args, "sim_drag", "D", clock_.physics().drag, 0, BallPhysics::kTicksPerSecond);
}

CommandResult Simulator::simMaxSpeed(const Arguments& args) {
  return worldNumber(args, "sim_max_speed", "S", clock_.physics().maxSpeed, 0, kFarthest);
}

CommandResult Simulator::simBallRadius(const Arguments& args) {
  // The arena's ceiling stands 2044 above its floor: a ball of at most 1000 fits.
  return worldNumber(args, "sim_ball_radius", "R", clock_.physics().ballRadius, 0, 1000);
}

CommandResult Simulator::simFps(const Arguments& args) {
  float fps;
  // The limit is one frame for each tick. The number is read into a local first, because the clock
  // takes its frame rate through a call and not by reference.
  if (CommandResult error = readNumber(args, 1, "F", 0, BallPhysics::kTicksPerSecond, fps)) {
    return error;
  }
  clock_.setFramesPerSecond(fps);
  return {};
}

CommandResult Simulator::simCanvas(const Arguments& args) {
  std::int64_t w = 0;
  std::int64_t h = 0;
  // Both sizes are read before the canvas changes, so a bad height does not leave a new width
  // behind. The lower limit of 1 rules out an empty canvas, and the upper one keeps the casts to
  // 32 bits exact.
  if (CommandResult error = readWholeNumber(args, 1, "W", 1, kLargestCanvas, w)) return error;
  if (CommandResult error = readWholeNumber(args, 2, "H", 1, kLargestCanvas, h)) return error;
  clock_.canvas().resize({static_cast<std::int32_t>(w), static_cast<std::int32_t>(h)});
  return {};
}

CommandResult Simulator::simCamera(const Arguments& args) {
  static const char* const kNames[] = {"X", "Y", "Z", "TX", "TY", "TZ"};
  // The last entry is the field of view, set here to its default of 90 degrees; it is overwritten
  // only when a seventh argument is given.
  float v[7] = {0, 0, 0, 0, 0, 0, 90};
  if (CommandResult error = readNumbers(args, kNames, 6, v)) return error;
  if (args.size() == 7) {
    if (CommandResult error = readNumber(args, 7, "FOV", 1, 179, v[6])) return error;
  }
  std::string error;
  std::optional<testhost::Camera> camera =
      testhost::Camera::make({v[0], v[1], v[2]}, {v[3], v[4], v[5]}, v[6], error);
  // Camera::make() can still refuse numbers that are each in range, and gives its reason in
  // `error`. The old camera then stays in use.
  if (!camera) return CommandError::failed(error);
  clock_.setCamera(*camera);
  return {};
}

CommandResult Simulator::simFrame(const Arguments&) {
  clock_.drawFrame();
  return {};
}

CommandResult Simulator::simSvg(const Arguments& args) {
  return writeLineOutput(Output::Picture, args[0]);
}

CommandResult Simulator::simReplay(const Arguments& args) {
  return writeLineOutput(Output::ReplayPage, args[0]);
}

CommandResult Simulator::simSource(const Arguments& args) {
  // Deeper than this, a file is sourcing itself.
  constexpr int kDeepest = 16;
  // The depth counts the files being run inside one another: the sixteenth still runs and a
  // seventeenth is refused. Without a limit, a file that sources itself would recurse until the
  // stack ran out.
  if (sourceDepth_ == kDeepest) {
    return CommandError::failed("files source each other more than " + std::to_string(kDeepest) +
                                " deep; \"" + args[0] + "\" is not run");
  }
  std::string text;
  // The file is read whole before its first line runs, so a script that writes to its own file
  // does not change the lines still to come.
  if (std::optional<std::string> problem = readTextFile(args[0], text)) {
    return CommandError::failed("cannot read \"" + args[0] + "\": " + *problem);
  }
  std::istringstream script(text);
  ScriptLines lines(script, args[0]);
  ++sourceDepth_;
  // Calls run() again from within the line that is running, and comes back when the file ends or
  // is stopped. Its result is dropped: lines that fail are reported as they run, and source itself
  // succeeds.
  run(lines);
  --sourceDepth_;
  return {};
}

CommandResult Simulator::simPrint(const Arguments&) {
  const testhost::World& world = host_.world();
  std::ostream& out = say();
  out << TickText(clock_.ticks()) << ": free play " << (world.freeplay ? "on" : "off") << ", ";
  if (world.car) {
    out << "car at " << vectorText(world.car->location);
  } else {
    out << "no car";
  }
  if (world.balls.empty()) {
    out << ", no ball\n";
  } else {
    // Only the first ball is printed, even if the world holds more.
    const testhost::Body& ball = world.balls.front();
    out << ", ball at " << vectorText(ball.location) << " moving " << vectorText(ball.velocity)
        << '\n';
  }
  const testhost::Setting* moving = host_.console().findSetting("tolvek_moving");
  // A missing setting counts as standing. The value is text, read as a number and cut to a whole
  // one, so "1" is moving while "0.9" becomes 0 and is standing.
  const bool boxMoves =
      moving && testhost::truncateToInt32(testhost::leadingNumber(moving->value)) != 0;
  out << "box " << clock_.box().description() << ", " << (boxMoves ? "moving" : "standing") << "; ";
  if (const auto& bounce = clock_.lastBounce()) {
    out << "last bounce at " << TickText(bounce->tick) << ": " << vectorText(bounce->before)
        << " -> " << vectorText(bounce->after) << '\n';
  } else {
    out << "no bounce yet\n";
  }
  return {};
}

CommandResult Simulator::simEcho(const Arguments& args) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    // Control characters are printed as escapes, so the text cannot move the cursor or break the
    // line. Words are parted by one space each; without any, an empty line is printed.
    say() << (i > 0 ? " " : "") << testhost::escapedControls(args[i]);
  }
  say() << '\n';
  return {};
}

CommandResult Simulator::simExit(const Arguments&) {
  // Only sets a flag. Each run() tests it before its next line, so an exit inside a sourced file
  // ends the lines that sourced it too.
  ended_ = true;
  return {};
}

}  // namespace tolvek_sim
