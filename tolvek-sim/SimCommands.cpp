/*
 * Implements the simulator's own console commands as a table that maps names to member functions.
 * runSimCommand looks up the first word, passes the remaining words to the handler and turns a
 * returned error into a log message. An empty CommandResult means success. The handlers check
 * their arguments before they change the world, physics, canvas or camera, so a refused command
 * leaves that state as it was.
 */
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "testhost/NumberText.h"
#include "tolvek-sim/SimCommand.h"
#include "tolvek-sim/StopSignals.h"
#include "tolvek-sim/Text.h"

namespace tolvek_sim {

namespace {

/// Reads `count` finite numbers from the first words of args; false when any of them is no
/// such number.
bool readNumbers(const std::vector<std::string>& args, std::size_t count, float* out) {
  // The caller must have checked that args holds at least `count` words; the handlers do so
  // earlier in the same condition, which short-circuits. On failure the numbers before the bad
  // word are already in `out`, so its contents must not be used then.
  for (std::size_t i = 0; i < count; ++i) {
    const std::optional<double> number = testhost::parseFiniteNumber(args[i]);
    if (!number) return false;
    out[i] = static_cast<float>(*number);
  }
  return true;
}

}  // namespace

const std::vector<Simulator::SimCommand>& Simulator::simCommands() {
  // Built on the first call and shared from then on. The table is the one source for dispatch,
  // name listing and takesFile, so a new command needs only an entry and its handler. Two names
  // may share a handler, as exit and quit do.
  static const std::vector<SimCommand> kCommands{{
      {"sim_tick", "[N]", "runs N ticks of 1/120 s (default 1)", &Simulator::simTick},
      {"sim_ball", "X Y Z VX VY VZ | none", "puts the ball there with that velocity, or removes it",
       &Simulator::simBall},
      {"sim_car", "X Y Z | none", "puts the car there, or ends the local game", &Simulator::simCar},
      {"sim_freeplay", "0|1", "ends or starts free play", &Simulator::simFreeplay},
      {"sim_world", "[arena|open]",
       "prints or sets the room: the arena, or a floor alone (default arena)",
       &Simulator::simWorld},
      {"sim_gravity", "[G]", "prints or sets gravity, downwards, in units/s^2 (default 650)",
       &Simulator::simGravity},
      {"sim_restitution", "[E]",
       "prints or sets the share of speed kept off a surface, 0 to 1 (default 0.6)",
       &Simulator::simRestitution},
      {"sim_drag", "[D]",
       "prints or sets the share of velocity lost a second, 0 to 120 (default 0.03)",
       &Simulator::simDrag},
      {"sim_max_speed", "[S]", "prints or sets the ball's greatest speed, units/s (default 6000)",
       &Simulator::simMaxSpeed},
      {"sim_ball_radius", "[R]", "prints or sets the ball's radius, 0 to 1000 (default 92.75)",
       &Simulator::simBallRadius},
      {"sim_fps", "F", "draws F frames a second, 0 to 120", &Simulator::simFps},
      {"sim_canvas", "W H", "sets the canvas size in pixels", &Simulator::simCanvas},
      {"sim_camera", "X Y Z TX TY TZ [FOV]", "places the camera, looking at TX TY TZ",
       &Simulator::simCamera},
      {"sim_frame", "", "draws one frame now", &Simulator::simFrame},
      {"sim_svg", "FILE", "writes the picture of the current state", &Simulator::simSvg},
      {"sim_replay", "FILE", "writes the replay page of the session so far (HTML)",
       &Simulator::simReplay},
      {"sim_print", "", "prints the tick, free play, the car, the ball and the box",
       &Simulator::simPrint},
      {"sim_echo", "TEXT", "prints the text", &Simulator::simEcho},
      {"help", "[NAME]", "lists every setting and command, or tells of one", &Simulator::simHelp},
      {"sim_help", "[NAME]", "another name for help", &Simulator::simHelp},
      {"exit", "", "ends the session, as the end of the lines does", &Simulator::simExit},
      {"quit", "", "another name for exit", &Simulator::simExit},
  }};
  return kCommands;
}

// Lists settings, then plug-in commands, then simulator commands. Nothing is sorted or merged, so
// a name found in two groups appears twice.
std::vector<std::string> Simulator::names() const {
  std::vector<std::string> names;
  for (const testhost::Setting& setting : host_.console().settings()) names.push_back(setting.name);
  for (const testhost::Command& command : host_.console().commands()) names.push_back(command.name);
  for (const SimCommand& command : simCommands()) names.emplace_back(command.name);
  return names;
}

bool Simulator::takesFile(std::string_view command) {
  for (const SimCommand& known : simCommands()) {
    if (command == known.name) return known.takesFile();
  }
  return false;
}

// True means that the first word named a simulator command, even when that command failed; false
// leaves the line for the caller to deal with. `words` must not be empty.
bool Simulator::runSimCommand(const std::vector<std::string>& words) {
  for (const SimCommand& command : simCommands()) {
    if (words[0] != command.name) continue;
    // The handler gets the words after the name: "sim_car 0 0 17" calls simCar with "0", "0" and
    // "17".
    const CommandResult result = (this->*command.run)({words.begin() + 1, words.end()});
    if (!result) return true;
    // Wrong arguments are answered with the usage line; other failures give their reason after the
    // command's name.
    if (result->kind == CommandError::Kind::WrongArguments) {
      reportError("usage: " + command.synopsis());
    } else {
      reportError(std::string(command.name) + ": " + result->reason);
    }
    return true;
  }
  return false;
}

CommandResult Simulator::simTick(const Words& args) {
  if (args.size() > 1) return CommandError::wrongArguments();
  std::int64_t count = 1;
  if (args.size() == 1) {
    const std::optional<std::int64_t> n = wholeNumber(args[0]);
    // Zero is accepted and asks for no ticks.
    if (!n || *n < 0) return CommandError::failed("N must be a whole number, 0 or more");
    count = *n;
  }
  // runTicks returns how many ticks it completed, which is fewer than asked when a stop is
  // pending. That is logged as a message and not returned as a command error.
  const std::int64_t done = runTicks(count);
  if (done < count) {
    say() << "sim_tick: stopped by " << stopName(pendingStop()) << " after " << done << " of "
          << count << " ticks\n";
  }
  return {};
}

CommandResult Simulator::simBall(const Words& args) {
  testhost::World& world = host_.world();
  if (args.size() == 1 && args[0] == "none") {
    world.balls.clear();
    trail_.clear();
    return {};
  }
  float v[6];
  // The count is tested first, since readNumbers would otherwise read past the end of args.
  if (args.size() != 6 || !readNumbers(args, 6, v)) return CommandError::wrongArguments();
  // Replaces every ball with a single one. The old trail is cleared so that no line joins the old
  // place to the new one, and the starting point is recorded at once so that the path begins there
  // and not after the first tick.
  world.balls = {testhost::Body{{v[0], v[1], v[2]}, {v[3], v[4], v[5]}}};
  trail_.clear();
  recording_.ballPlaced();
  trail_.record(world.balls.front().location);
  return {};
}

CommandResult Simulator::simCar(const Words& args) {
  testhost::World& world = host_.world();
  if (args.size() == 1 && args[0] == "none") {
    world.car.reset();
    return {};
  }
  float v[3];
  if (args.size() != 3 || !readNumbers(args, 3, v)) return CommandError::wrongArguments();
  // The car is put down at rest: its velocity is empty, and nothing of an earlier car is kept.
  world.car = testhost::Body{{v[0], v[1], v[2]}, {}};
  return {};
}

CommandResult Simulator::simFreeplay(const Words& args) {
  if (args.size() != 1 || (args[0] != "0" && args[0] != "1")) return CommandError::wrongArguments();
  host_.world().freeplay = args[0] == "1";
  return {};
}

// Shared by the commands that print or set one number: no argument prints `value`, one argument
// replaces it. Both bounds are allowed. "sim_restitution 1" is accepted, while "sim_restitution
// 1.5" fails with "must lie between 0 and 1" and keeps the old value.
CommandResult Simulator::worldNumber(const Words& args, const char* name, float& value, float min,
                                     float max) {
  if (args.empty()) {
    say() << name << ' ' << testhost::floatText(value) << '\n';
    return {};
  }
  float number;
  if (args.size() != 1 || !readNumbers(args, 1, &number)) return CommandError::wrongArguments();
  if (number < min || number > max) {
    return CommandError::failed("the value must lie between " + testhost::floatText(min) + " and " +
                                testhost::floatText(max));
  }
  value = number;
  return {};
}

CommandResult Simulator::simWorld(const Words& args) {
  if (args.empty()) {
    say() << "sim_world " << worldShapeName(physics_.shape) << '\n';
    return {};
  }
  // The names are matched exactly, so "Arena" is refused as a wrong argument.
  if (args.size() != 1 || (args[0] != "arena" && args[0] != "open")) {
    return CommandError::wrongArguments();
  }
  physics_.shape = args[0] == "arena" ? WorldShape::Arena : WorldShape::Open;
  return {};
}

CommandResult Simulator::simGravity(const Words& args) {
  // Gravity may be negative, which pulls the ball upwards, so the range covers the finite floats
  // on both sides of zero.
  constexpr float kLargest = std::numeric_limits<float>::max();
  return worldNumber(args, "sim_gravity", physics_.gravity, -kLargest, kLargest);
}

CommandResult Simulator::simRestitution(const Words& args) {
  return worldNumber(args, "sim_restitution", physics_.restitution, 0, 1);
}

CommandResult Simulator::simDrag(const Words& args) {
  // Beyond one tick's worth of drag a second the velocity would turn round.
  return worldNumber(args, "sim_drag", physics_.drag, 0, BallPhysics::kTicksPerSecond);
}

CommandResult Simulator::simMaxSpeed(const Words& args) {
  return worldNumber(args, "sim_max_speed", physics_.maxSpeed, 0,
                     std::numeric_limits<float>::max());
}

CommandResult Simulator::simBallRadius(const Words& args) {
  // The arena's ceiling stands 2044 above its floor: a ball of at most 1000 fits.
  return worldNumber(args, "sim_ball_radius", physics_.ballRadius, 0, 1000);
}

CommandResult Simulator::simFps(const Words& args) {
  float fps;
  if (args.size() != 1 || !readNumbers(args, 1, &fps)) return CommandError::wrongArguments();
  if (fps < 0 || fps > BallPhysics::kTicksPerSecond)
    return CommandError::failed("F must lie between 0 and 120");
  framesPerSecond_ = fps;
  // The clock starts again with the new rate, so nothing counted at the old rate carries over.
  frameClock_ = 0;
  return {};
}

CommandResult Simulator::simCanvas(const Words& args) {
  if (args.size() != 2) return CommandError::wrongArguments();
  const std::optional<std::int64_t> w = wholeNumber(args[0]);
  const std::optional<std::int64_t> h = wholeNumber(args[1]);
  constexpr std::int64_t kMax = 16384;
  // The limits are checked on the 64-bit values, before the casts to 32 bits, so a huge number is
  // refused and cannot wrap round into a valid size. Zero is allowed.
  if (!w || !h || *w < 0 || *h < 0 || *w > kMax || *h > kMax) {
    return CommandError::failed("W and H must be whole numbers from 0 to 16384");
  }
  canvas_.resize({static_cast<std::int32_t>(*w), static_cast<std::int32_t>(*h)});
  return {};
}

CommandResult Simulator::simCamera(const Words& args) {
  // The last element is the field of view. With six arguments only the first six numbers are
  // overwritten and 90 stays; a seventh argument replaces it.
  float v[7] = {0, 0, 0, 0, 0, 0, 90};
  if ((args.size() != 6 && args.size() != 7) || !readNumbers(args, args.size(), v)) {
    return CommandError::wrongArguments();
  }
  std::string error;
  std::optional<testhost::Camera> camera =
      testhost::Camera::make({v[0], v[1], v[2]}, {v[3], v[4], v[5]}, v[6], error);
  // The new camera replaces the old one only once make() has accepted it, so a refused view leaves
  // the current camera in use.
  if (!camera) return CommandError::failed(error);
  camera_ = *camera;
  return {};
}

CommandResult Simulator::simFrame(const Words& args) {
  if (!args.empty()) return CommandError::wrongArguments();
  drawFrame();
  return {};
}

CommandResult Simulator::simSvg(const Words& args) {
  if (args.size() != 1) return CommandError::wrongArguments();
  writePicture(args[0]);
  return {};
}

CommandResult Simulator::simReplay(const Words& args) {
  if (args.size() != 1) return CommandError::wrongArguments();
  writeReplay(args[0]);
  return {};
}

CommandResult Simulator::simPrint(const Words& args) {
  if (!args.empty()) return CommandError::wrongArguments();
  const testhost::World& world = host_.world();
  std::ostream& out = say();
  out << "tick " << tick_ << ": free play " << (world.freeplay ? "on" : "off") << ", ";
  if (world.car) {
    out << "car at " << vectorText(world.car->location);
  } else {
    out << "no car";
  }
  if (world.balls.empty()) {
    out << ", no ball\n";
  } else {
    // Only the first ball is described, the same one that the picture draws.
    const testhost::Body& ball = world.balls.front();
    out << ", ball at " << vectorText(ball.location) << " moving " << vectorText(ball.velocity)
        << '\n';
  }
  const testhost::Setting* moving = host_.console().findSetting("tolvek_moving");
  // The setting's value is text, so it is turned into a whole number first: "1" means moving,
  // while "0.5" truncates to 0 and means standing. A missing setting, as when the plug-in does not
  // register it, also counts as standing.
  const bool boxMoves =
      moving && testhost::truncateToInt32(testhost::leadingNumber(moving->value)) != 0;
  out << "box " << box_.description() << ", " << (boxMoves ? "moving" : "standing") << "; ";
  // The velocities before and after the bounce are printed together with its tick, so the effect
  // of the surface can be read from one line.
  if (lastBounce_) {
    out << "last bounce at tick " << lastBounce_->tick << ": " << vectorText(lastBounce_->before)
        << " -> " << vectorText(lastBounce_->after) << '\n';
  } else {
    out << "no bounce yet\n";
  }
  return {};
}

CommandResult Simulator::simEcho(const Words& args) {
  // The words are joined with one space each, so the spacing between unquoted words is not kept.
  // Control characters are escaped before printing; without arguments only the line end is
  // printed.
  for (std::size_t i = 0; i < args.size(); ++i) {
    say() << (i > 0 ? " " : "") << testhost::escapedControls(args[i]);
  }
  say() << '\n';
  return {};
}

CommandResult Simulator::simExit(const Words& args) {
  if (!args.empty()) return CommandError::wrongArguments();
  // Only sets a flag, so this command returns normally. runApp still writes the pictures, saves
  // the settings and commits its files after the session has ended this way.
  ended_ = true;
  return {};
}

}  // namespace tolvek_sim
