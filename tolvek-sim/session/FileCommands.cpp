// What the commands that take a file do: write the pictures and pages of a line, run scripts.
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "tolvek-sim/lines/StreamLines.h"
#include "tolvek-sim/platform/ReadTextFile.h"
#include "tolvek-sim/session/CommandGroups.h"
#include "tolvek-sim/session/Simulator.h"

namespace tolvek_sim {

namespace {

/// Runs the lines of the script file `path` in `session`, unless files source each other
/// too deep; `depth` counts the files being sourced, one in another.
CommandResult simSource(Simulator& session, int& depth, const std::string& path) {
  // Deeper than this, a file is sourcing itself.
  constexpr int kDeepest = 16;
  if (depth == kDeepest) {
    return CommandError::failed("files source each other more than " + std::to_string(kDeepest) +
                                " deep; \"" + path + "\" is not run");
  }
  const Expected<std::string> text = readTextFile(path);
  if (!text) return CommandError::failed("cannot read \"" + path + "\": " + text.reason());
  std::istringstream script(*text);
  ScriptLines lines(script, path);
  ++depth;
  session.run(lines);
  --depth;
  return {};
}

/// Writes `output` to `path` for the line being run.
CommandResult writeForLine(Simulator& session, SessionOutputs::Output output,
                           const std::string& path) {
  return session.outputs().writeForLine(output, path, session.typedSession(), session.lineNumber());
}

}  // namespace

void addFileCommands(Simulator& session) {
  session.addCommand("sim_svg", [&session](const Arguments& args) {
    return writeForLine(session, SessionOutputs::Output::Picture, args[0]);
  });
  session.addCommand("sim_replay", [&session](const Arguments& args) {
    return writeForLine(session, SessionOutputs::Output::ReplayPage, args[0]);
  });
  session.addCommand("source", [&session, depth = std::make_shared<int>(0)](const Arguments& args) {
    return simSource(session, *depth, args[0]);
  });
}

}  // namespace tolvek_sim
