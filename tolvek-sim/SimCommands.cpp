#include <array>
#include <optional>
#include <string>
#include <vector>

#include "testhost/NumberText.h"
#include "tolvek-sim/Simulator.h"
#include "tolvek-sim/Text.h"

namespace tolvek_sim {

namespace {

struct SimCommand {
  const char* name;
  const char* usage;  ///< the arguments it takes
  const char* help;   ///< what it does
  std::string (Simulator::*run)(const std::vector<std::string>&);
};

/// Reads `count` finite numbers from args[from...]; false when any word is no such number.
bool readNumbers(const std::vector<std::string>& args, std::size_t from, std::size_t count,
                 float* out) {
  for (std::size_t i = 0; i < count; ++i) {
    const std::optional<double> number = testhost::parseFiniteNumber(args[from + i]);
    if (!number) return false;
    out[i] = static_cast<float>(*number);
  }
  return true;
}

/// What a command returns when its arguments do not fit its usage.
const std::string kWrongArguments = "usage";

std::string usage(const SimCommand& command) {
  return std::string("usage: ") + command.name + (*command.usage ? " " : "") + command.usage;
}

}  // namespace

bool Simulator::runSimCommand(const std::vector<std::string>& words) {
  static const std::array<SimCommand, 12> kCommands{{
      {"sim_tick", "[N]", "runs N ticks of 1/120 s (default 1)", &Simulator::simTick},
      {"sim_ball", "X Y Z VX VY VZ | none", "puts the ball there with that velocity, or removes it",
       &Simulator::simBall},
      {"sim_car", "X Y Z | none", "puts the car there, or ends the local game", &Simulator::simCar},
      {"sim_freeplay", "0|1", "ends or starts free play", &Simulator::simFreeplay},
      {"sim_gravity", "G", "sets gravity, downwards, in units/s^2", &Simulator::simGravity},
      {"sim_fps", "F", "draws F frames a second, 0 to 120", &Simulator::simFps},
      {"sim_canvas", "W H", "sets the canvas size in pixels", &Simulator::simCanvas},
      {"sim_camera", "X Y Z TX TY TZ [FOV]", "places the camera, looking at TX TY TZ",
       &Simulator::simCamera},
      {"sim_frame", "", "draws one frame now", &Simulator::simFrame},
      {"sim_svg", "FILE", "writes the picture of the current state", &Simulator::simSvg},
      {"sim_print", "", "prints the tick, free play, the car and the ball", &Simulator::simPrint},
      {"sim_help", "", "lists the simulator's commands", nullptr},
  }};
  for (const SimCommand& command : kCommands) {
    if (words[0] != command.name) continue;
    if (command.run == nullptr) {
      for (const SimCommand& c : kCommands) {
        log_ << "  " << c.name << (*c.usage ? " " : "") << c.usage << ": " << c.help << '\n';
      }
      return true;
    }
    const std::string error = (this->*command.run)({words.begin() + 1, words.end()});
    if (error == kWrongArguments) {
      reportError(usage(command));
    } else if (!error.empty()) {
      reportError(std::string(command.name) + ": " + error);
    }
    return true;
  }
  return false;
}

std::string Simulator::simTick(const Words& args) {
  if (args.size() > 1) return kWrongArguments;
  std::int64_t count = 1;
  if (args.size() == 1) {
    const std::optional<std::int64_t> n = wholeNumber(args[0]);
    if (!n || *n < 0) return "N must be a whole number, 0 or more";
    count = *n;
  }
  runTicks(count);
  return {};
}

std::string Simulator::simBall(const Words& args) {
  testhost::World& world = host_.world();
  if (args.size() == 1 && args[0] == "none") {
    world.balls.clear();
    trail_.clear();
    return {};
  }
  float v[6];
  if (args.size() != 6 || !readNumbers(args, 0, 6, v)) return kWrongArguments;
  world.balls = {testhost::Body{{v[0], v[1], v[2]}, {v[3], v[4], v[5]}}};
  trail_.clear();
  trail_.record(world.balls.front().location);
  return {};
}

std::string Simulator::simCar(const Words& args) {
  testhost::World& world = host_.world();
  if (args.size() == 1 && args[0] == "none") {
    world.car.reset();
    return {};
  }
  float v[3];
  if (args.size() != 3 || !readNumbers(args, 0, 3, v)) return kWrongArguments;
  world.car = testhost::Body{{v[0], v[1], v[2]}, {}};
  return {};
}

std::string Simulator::simFreeplay(const Words& args) {
  if (args.size() != 1 || (args[0] != "0" && args[0] != "1")) return kWrongArguments;
  host_.world().freeplay = args[0] == "1";
  return {};
}

std::string Simulator::simGravity(const Words& args) {
  float g;
  if (args.size() != 1 || !readNumbers(args, 0, 1, &g)) return kWrongArguments;
  physics_.gravity = g;
  return {};
}

std::string Simulator::simFps(const Words& args) {
  float fps;
  if (args.size() != 1 || !readNumbers(args, 0, 1, &fps)) return kWrongArguments;
  if (fps < 0 || fps > BallPhysics::kTicksPerSecond) return "F must lie between 0 and 120";
  framesPerSecond_ = fps;
  frameClock_ = 0;
  return {};
}

std::string Simulator::simCanvas(const Words& args) {
  if (args.size() != 2) return kWrongArguments;
  const std::optional<std::int64_t> w = wholeNumber(args[0]);
  const std::optional<std::int64_t> h = wholeNumber(args[1]);
  constexpr std::int64_t kMax = 16384;
  if (!w || !h || *w < 0 || *h < 0 || *w > kMax || *h > kMax) {
    return "W and H must be whole numbers from 0 to 16384";
  }
  canvas_.resize({static_cast<std::int32_t>(*w), static_cast<std::int32_t>(*h)});
  return {};
}

std::string Simulator::simCamera(const Words& args) {
  float v[7] = {0, 0, 0, 0, 0, 0, 90};
  if ((args.size() != 6 && args.size() != 7) || !readNumbers(args, 0, args.size(), v)) {
    return kWrongArguments;
  }
  std::string error;
  std::optional<testhost::Camera> camera =
      testhost::Camera::make({v[0], v[1], v[2]}, {v[3], v[4], v[5]}, v[6], error);
  if (!camera) return error;
  camera_ = *camera;
  return {};
}

std::string Simulator::simFrame(const Words& args) {
  if (!args.empty()) return kWrongArguments;
  drawFrame();
  return {};
}

std::string Simulator::simSvg(const Words& args) {
  if (args.size() != 1) return kWrongArguments;
  writePicture(args[0]);
  return {};
}

std::string Simulator::simPrint(const Words& args) {
  if (!args.empty()) return kWrongArguments;
  const testhost::World& world = host_.world();
  log_ << "tick " << tick_ << ": free play " << (world.freeplay ? "on" : "off") << ", ";
  if (world.car) {
    log_ << "car at " << vectorText(world.car->location);
  } else {
    log_ << "no car";
  }
  if (world.balls.empty()) {
    log_ << ", no ball\n";
  } else {
    const testhost::Body& ball = world.balls.front();
    log_ << ", ball at " << vectorText(ball.location) << " moving " << vectorText(ball.velocity)
         << '\n';
  }
  return {};
}

}  // namespace tolvek_sim
