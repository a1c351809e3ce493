#include <algorithm>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "testhost/NumberText.h"
#include "tolvek-sim/session/SimCommand.h"
#include "tolvek-sim/platform/StopSignals.h"
#include "tolvek-sim/text/Text.h"

namespace tolvek_sim {

namespace {

constexpr double kFloatMax = std::numeric_limits<float>::max();

/// "argument 3 (Z), "abc","; how every refusal of an argument starts.
std::string argumentText(std::size_t position, const char* name, const std::string& text) {
  return "argument " + std::to_string(position) + " (" + name + "), \"" +
         testhost::abbreviated(text) + "\",";
}

/// Reads argument `position` (from 1) of `args`, named `name` in the usage, as a number
/// from `low` to `high`; the error naming it and the range when it is none.
CommandResult readNumber(const std::vector<std::string>& args, std::size_t position,
                         const char* name, double low, double high, float& out) {
  using Kind = testhost::NumberReading::Kind;
  const std::string& text = args[position - 1];
  const testhost::NumberReading number = testhost::readNumberText(text);
  const std::string range = "; it takes numbers from " +
                            testhost::floatText(static_cast<float>(low)) + " to " +
                            testhost::floatText(static_cast<float>(high));
  if (number.kind == Kind::NotANumber) {
    return CommandError::failed(argumentText(position, name, text) + " is not a number" + range);
  }
  if (number.kind == Kind::NotFinite) {
    return CommandError::failed(argumentText(position, name, text) + " is not a finite number" +
                                range);
  }
  // A Number rounds to a finite float, which is what the command gets and what is checked.
  const float value = number.kind == Kind::Number ? static_cast<float>(number.value) : 0;
  if (number.kind == Kind::OutOfRange || value < low || value > high) {
    return CommandError::failed(argumentText(position, name, text) + " is out of range" + range);
  }
  out = value;
  return {};
}

/// Reads the first `count` arguments as numbers of any size a float holds, named `names`.
CommandResult readNumbers(const std::vector<std::string>& args, const char* const* names,
                          std::size_t count, float* out) {
  for (std::size_t i = 0; i < count; ++i) {
    if (CommandResult error = readNumber(args, i + 1, names[i], -kFloatMax, kFloatMax, out[i])) {
      return error;
    }
  }
  return {};
}

/// Reads argument `position` as a whole number from `low` to `high`.
CommandResult readWholeNumber(const std::vector<std::string>& args, std::size_t position,
                              const char* name, std::int64_t low, std::int64_t high,
                              std::int64_t& out) {
  const std::string& text = args[position - 1];
  const std::string range =
      "; it takes whole numbers from " + std::to_string(low) + " to " + std::to_string(high);
  const std::optional<std::int64_t> number = wholeNumber(text);
  if (number && *number >= low && *number <= high) {
    out = *number;
    return {};
  }
  // Digits past what 64 bits hold are still a whole number, only a far too large one.
  const std::size_t sign = text.starts_with('-') ? 1 : 0;
  const bool digits =
      text.size() > sign && text.find_first_not_of("0123456789", sign) == std::string::npos;
  if (number || digits) {
    return CommandError::failed(argumentText(position, name, text) + " is out of range" + range);
  }
  return CommandError::failed(argumentText(position, name, text) + " is not a whole number" +
                              range);
}

/// The error of an argument that is none of the words a command takes.
CommandError notAWord(const std::string& text, const char* words) {
  return CommandError::failed("argument 1, \"" + testhost::abbreviated(text) + "\", is neither " +
                              words);
}

}  // namespace

const std::vector<Simulator::SimCommand>& Simulator::simCommands() {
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
      {"sim_svg", "FILE", "draws a frame and writes its picture", &Simulator::simSvg},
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

bool Simulator::isCommand(std::string_view word) const {
  if (host_.console().findCommand(word) != nullptr) return true;
  return std::any_of(simCommands().begin(), simCommands().end(),
                     [&](const SimCommand& command) { return word == command.name; });
}

bool Simulator::runSimCommand(const std::vector<std::string>& words) {
  for (const SimCommand& command : simCommands()) {
    if (words[0] != command.name) continue;
    const CommandResult result = (this->*command.run)({words.begin() + 1, words.end()});
    if (!result) return true;
    const auto given = static_cast<std::int64_t>(words.size() - 1);
    if (result->kind == CommandError::Kind::Failed) {
      reportError(std::string(command.name) + ": " + result->reason);
    } else if (*command.usage == '\0') {
      reportError(std::string(command.name) + ": takes no arguments, got " + std::to_string(given));
    } else {
      reportError(std::string(command.name) + ": got " + counted(given, "argument") +
                  "; usage: " + command.synopsis());
    }
    return true;
  }
  return false;
}

CommandResult Simulator::claimOutput(const std::string& path, const char* what) {
  std::vector<RunFile> files = runFiles_;
  files.push_back({std::string(what) + " of line " + std::to_string(lineNumber_), path, true});
  if (const std::optional<std::string> clash = fileClash(files)) {
    return CommandError::failed(*clash + "; each output needs a file of its own");
  }
  runFiles_ = std::move(files);
  return {};
}

CommandResult Simulator::simTick(const Words& args) {
  if (args.size() > 1) return CommandError::wrongArguments();
  std::int64_t count = 1;
  if (args.size() == 1) {
    if (CommandResult error =
            readWholeNumber(args, 1, "N", 0, std::numeric_limits<std::int64_t>::max(), count)) {
      return error;
    }
  }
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
    return {};
  }
  if (args.size() != 6) return CommandError::wrongArguments();
  static const char* const kNames[] = {"X", "Y", "Z", "VX", "VY", "VZ"};
  float v[6];
  if (CommandResult error = readNumbers(args, kNames, 6, v)) return error;
  world.balls = {testhost::Body{{v[0], v[1], v[2]}, {v[3], v[4], v[5]}}};
  recording_.ballPlaced();
  return {};
}

CommandResult Simulator::simCar(const Words& args) {
  testhost::World& world = host_.world();
  if (args.size() == 1 && args[0] == "none") {
    world.car.reset();
    return {};
  }
  if (args.size() != 3) return CommandError::wrongArguments();
  static const char* const kNames[] = {"X", "Y", "Z"};
  float v[3];
  if (CommandResult error = readNumbers(args, kNames, 3, v)) return error;
  world.car = testhost::Body{{v[0], v[1], v[2]}, {}};
  return {};
}

CommandResult Simulator::simFreeplay(const Words& args) {
  if (args.size() != 1) return CommandError::wrongArguments();
  if (args[0] != "0" && args[0] != "1") return notAWord(args[0], "0 nor 1");
  host_.world().freeplay = args[0] == "1";
  return {};
}

CommandResult Simulator::worldNumber(const Words& args, const char* name, const char* argument,
                                     float& value, float min, float max) {
  if (args.empty()) {
    say() << name << ' ' << testhost::floatText(value) << '\n';
    return {};
  }
  if (args.size() != 1) return CommandError::wrongArguments();
  return readNumber(args, 1, argument, min, max, value);
}

CommandResult Simulator::simWorld(const Words& args) {
  if (args.empty()) {
    say() << "sim_world " << worldShapeName(physics_.shape) << '\n';
    return {};
  }
  if (args.size() != 1) return CommandError::wrongArguments();
  if (args[0] != "arena" && args[0] != "open") return notAWord(args[0], "arena nor open");
  physics_.shape = args[0] == "arena" ? WorldShape::Arena : WorldShape::Open;
  return {};
}

CommandResult Simulator::simGravity(const Words& args) {
  constexpr float kLargest = std::numeric_limits<float>::max();
  return worldNumber(args, "sim_gravity", "G", physics_.gravity, -kLargest, kLargest);
}

CommandResult Simulator::simRestitution(const Words& args) {
  return worldNumber(args, "sim_restitution", "E", physics_.restitution, 0, 1);
}

CommandResult Simulator::simDrag(const Words& args) {
  // Beyond one tick's worth of drag a second the velocity would turn round.
  return worldNumber(args, "sim_drag", "D", physics_.drag, 0, BallPhysics::kTicksPerSecond);
}

CommandResult Simulator::simMaxSpeed(const Words& args) {
  return worldNumber(args, "sim_max_speed", "S", physics_.maxSpeed, 0,
                     std::numeric_limits<float>::max());
}

CommandResult Simulator::simBallRadius(const Words& args) {
  // The arena's ceiling stands 2044 above its floor: a ball of at most 1000 fits.
  return worldNumber(args, "sim_ball_radius", "R", physics_.ballRadius, 0, 1000);
}

CommandResult Simulator::simFps(const Words& args) {
  if (args.size() != 1) return CommandError::wrongArguments();
  float fps;
  if (CommandResult error = readNumber(args, 1, "F", 0, BallPhysics::kTicksPerSecond, fps)) {
    return error;
  }
  framesPerSecond_ = fps;
  frameClock_ = 0;
  return {};
}

CommandResult Simulator::simCanvas(const Words& args) {
  if (args.size() != 2) return CommandError::wrongArguments();
  constexpr std::int64_t kMax = 16384;
  std::int64_t w = 0;
  std::int64_t h = 0;
  if (CommandResult error = readWholeNumber(args, 1, "W", 0, kMax, w)) return error;
  if (CommandResult error = readWholeNumber(args, 2, "H", 0, kMax, h)) return error;
  canvas_.resize({static_cast<std::int32_t>(w), static_cast<std::int32_t>(h)});
  return {};
}

CommandResult Simulator::simCamera(const Words& args) {
  if (args.size() != 6 && args.size() != 7) return CommandError::wrongArguments();
  static const char* const kNames[] = {"X", "Y", "Z", "TX", "TY", "TZ"};
  float v[7] = {0, 0, 0, 0, 0, 0, 90};
  if (CommandResult error = readNumbers(args, kNames, 6, v)) return error;
  if (args.size() == 7) {
    if (CommandResult error = readNumber(args, 7, "FOV", 1, 179, v[6])) return error;
  }
  std::string error;
  std::optional<testhost::Camera> camera =
      testhost::Camera::make({v[0], v[1], v[2]}, {v[3], v[4], v[5]}, v[6], error);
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
  if (CommandResult clash = claimOutput(args[0], "the picture")) return clash;
  writePicture(args[0]);
  return {};
}

CommandResult Simulator::simReplay(const Words& args) {
  if (args.size() != 1) return CommandError::wrongArguments();
  if (CommandResult clash = claimOutput(args[0], "the replay page")) return clash;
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
    const testhost::Body& ball = world.balls.front();
    out << ", ball at " << vectorText(ball.location) << " moving " << vectorText(ball.velocity)
        << '\n';
  }
  const testhost::Setting* moving = host_.console().findSetting("tolvek_moving");
  const bool boxMoves =
      moving && testhost::truncateToInt32(testhost::leadingNumber(moving->value)) != 0;
  out << "box " << box_.description() << ", " << (boxMoves ? "moving" : "standing") << "; ";
  if (lastBounce_) {
    out << "last bounce at tick " << lastBounce_->tick << ": " << vectorText(lastBounce_->before)
        << " -> " << vectorText(lastBounce_->after) << '\n';
  } else {
    out << "no bounce yet\n";
  }
  return {};
}

CommandResult Simulator::simEcho(const Words& args) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    say() << (i > 0 ? " " : "") << testhost::escapedControls(args[i]);
  }
  say() << '\n';
  return {};
}

CommandResult Simulator::simExit(const Words& args) {
  if (!args.empty()) return CommandError::wrongArguments();
  ended_ = true;
  return {};
}

}  // namespace tolvek_sim
