// What the commands that decide how frames are drawn (how often, how large, from where) do.
#include <cstdint>
#include <optional>
#include <string>

#include "tolvek-sim/session/CommandGroups.h"
#include "tolvek-sim/session/Simulator.h"

namespace tolvek_sim {

namespace {

// Arguments 0 to 2 and 3 to 5 go to Camera::make as two triples and argument 6 as the last number,
// each narrowed to float. When make yields no camera, the text in `error` becomes the command's
// failure and the stepper keeps the camera it had.
CommandResult simCamera(Simulator& session, const Arguments& args) {
  const auto at = [&](std::size_t i) { return static_cast<float>(args.number(i)); };
  std::string error;
  std::optional<testhost::Camera> camera =
      testhost::Camera::make({at(0), at(1), at(2)}, {at(3), at(4), at(5)}, at(6), error);
  if (!camera) return CommandError::failed(error);
  session.stepper().setCamera(*camera);
  return {};
}

}  // namespace

void addViewCommands(Simulator& session) {
  session.addCommand("sim_fps", [&session](const Arguments& args) {
    session.stepper().setFramesPerSecond(args.number(0));
    return CommandResult{};
  });
  session.addCommand("sim_canvas", [&session](const Arguments& args) {
    session.stepper().canvas().resize(
        {static_cast<std::int32_t>(args.whole(0)), static_cast<std::int32_t>(args.whole(1))});
    return CommandResult{};
  });
  session.addCommand("sim_camera",
                     [&session](const Arguments& args) { return simCamera(session, args); });
  // Draws at the present tick count without advancing it, so two of these in a row draw the same
  // tick.
  session.addCommand("sim_frame", [&session](const Arguments&) {
    session.stepper().drawFrame();
    return CommandResult{};
  });
}

}  // namespace tolvek_sim
