// The commands that decide how frames are drawn: how often, how large, from where.
#include <cstdint>
#include <optional>
#include <string>

#include "tolvek-sim/session/CommandGroups.h"
#include "tolvek-sim/commands/ReadArguments.h"
#include "tolvek-sim/session/Simulator.h"

namespace tolvek_sim {

namespace {

/// The largest canvas each way, in pixels.
constexpr std::int64_t kLargestCanvas = 16384;

CommandResult simFps(Simulator& session, const Arguments& args) {
  float fps;
  if (CommandResult error = readNumber(args, 1, "F", 0, BallPhysics::kTicksPerSecond, fps)) {
    return error;
  }
  session.clock().setFramesPerSecond(fps);
  return {};
}

CommandResult simCanvas(Simulator& session, const Arguments& args) {
  std::int64_t w = 0;
  std::int64_t h = 0;
  if (CommandResult error = readWholeNumber(args, 1, "W", 1, kLargestCanvas, w)) return error;
  if (CommandResult error = readWholeNumber(args, 2, "H", 1, kLargestCanvas, h)) return error;
  session.clock().canvas().resize({static_cast<std::int32_t>(w), static_cast<std::int32_t>(h)});
  return {};
}

CommandResult simCamera(Simulator& session, const Arguments& args) {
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
  session.clock().setCamera(*camera);
  return {};
}

}  // namespace

void addViewCommands(Simulator& session) {
  session.addCommand("sim_fps", "F", "draws F frames a second, 0 to 120",
                     [&session](const Arguments& args) { return simFps(session, args); });
  session.addCommand("sim_canvas", "W H", "sets the canvas's size, 1 to 16384 pixels each way",
                     [&session](const Arguments& args) { return simCanvas(session, args); });
  session.addCommand("sim_camera", "X Y Z TX TY TZ [FOV]",
                     "places the camera at X Y Z looking at TX TY TZ (units, from -1000000 to "
                     "1000000), seeing FOV degrees across, 1 to 179 (default 90)",
                     [&session](const Arguments& args) { return simCamera(session, args); });
  session.addCommand("sim_frame", "", "draws one frame now", [&session](const Arguments&) {
    session.clock().drawFrame();
    return CommandResult{};
  });
}

}  // namespace tolvek_sim
