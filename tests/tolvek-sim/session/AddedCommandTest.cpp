// A command a part above the session adds (the live session's pause, resume and speed) runs,
// is told of by help and completes as the simulator's own do, until it is removed.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "PluginFixture.h"
#include "tolvek-sim/commands/SimCommand.h"
#include "tolvek-sim/session/Simulator.h"

namespace tolvek::test {
namespace {

// Adds a command to a loaded simulator, runs it through runLine, and checks both the arguments its
// handler was given and the text in the log. It then adds the same name again and last removes it,
// so each stage relies on the one before.
TEST(AddedCommand, RunsWithCheckedArgumentsAndIsListedUntilRemoved) {
  std::ostringstream log;
  tolvek_sim::Simulator simulator(log);
  ASSERT_TRUE(simulator.load(pluginPath())) << log.str();
  std::vector<std::string> given;
  simulator.addCommand("sim_wave", "[HAND]", "waves HAND",
                       [&](const tolvek_sim::Arguments& args) -> tolvek_sim::CommandResult {
                         // An empty string records a run without an argument; args[0] may be read
                         // only once args is known not to be empty.
                         given.push_back(args.empty() ? "" : args[0]);
                         if (!args.empty() && args[0] == "none") {
                           return tolvek_sim::CommandError::failed("there is no hand");
                         }
                         return {};
                       });
  EXPECT_TRUE(simulator.runLine("sim_wave left", 1));
  EXPECT_TRUE(simulator.runLine("sim_wave", 2));
  // Two arguments do not fit "[HAND]", so the line is refused before the handler runs and `given`
  // gains nothing.
  EXPECT_FALSE(simulator.runLine("sim_wave left right", 3));
  // Here the handler does run, and "none" is recorded, but the error it returns makes the line
  // fail.
  EXPECT_FALSE(simulator.runLine("sim_wave none", 4));
  EXPECT_EQ(given, (std::vector<std::string>{"left", "", "none"})) << "no run with two hands";
  simulator.runLine("help wave", 5);
  const std::vector<std::string> names = simulator.names();
  EXPECT_NE(std::find(names.begin(), names.end(), "sim_wave"), names.end());
  const std::string text = log.str();
  EXPECT_NE(text.find("error: sim_wave: got 2 arguments; usage: sim_wave [HAND]"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("error: sim_wave: there is no hand"), std::string::npos) << text;
  EXPECT_NE(text.find("  sim_wave [HAND]"), std::string::npos) << "help lists it: " << text;

  // Added again, it replaces the first where it stands.
  bool replaced = false;
  simulator.addCommand("sim_wave", "", "waves", [&](const tolvek_sim::Arguments&) {
    replaced = true;
    return tolvek_sim::CommandResult{};
  });
  EXPECT_TRUE(simulator.runLine("sim_wave", 6));
  EXPECT_TRUE(replaced);
  // Still the three runs from before: the first handler was not called again.
  EXPECT_EQ(given.size(), 3U);
  const std::vector<std::string> again = simulator.names();
  EXPECT_EQ(std::count(again.begin(), again.end(), "sim_wave"), 1);

  simulator.removeCommand("sim_wave");
  EXPECT_FALSE(simulator.runLine("sim_wave", 6));
  EXPECT_NE(log.str().find("there is no setting or command named \"sim_wave\""), std::string::npos);
}

}  // namespace
}  // namespace tolvek::test
