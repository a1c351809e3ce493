// The hello a page gets first: the clock it shows, and for each setting the control it takes,
// by the rule the console's Tab completes by.
#include <gtest/gtest.h>

#include <deque>
#include <sstream>
#include <string>
#include <vector>

#include "PluginFixture.h"
#include "tolvek-sim/live/SessionMessages.h"
#include "tolvek-sim/session/Simulator.h"

namespace tolvek::test {
namespace {

/// The control the hello names for the setting `name`; empty when it names none.
std::string controlIn(const std::string& hello, const std::string& name) {
  const std::size_t entry = hello.find("{\"name\":\"" + name + "\"");
  const std::string key = "\"control\":\"";
  const std::size_t at = hello.find(key, entry);
  if (entry == std::string::npos || at == std::string::npos) return "";
  return hello.substr(at + key.size(), hello.find('"', at + key.size()) - at - key.size());
}

TEST(Hello, TellsTheClockAndEachSettingsControlByTheRuleOfTab) {
  std::ostringstream log;
  tolvek_sim::Simulator simulator(log);
  ASSERT_TRUE(simulator.load(pluginPath())) << log.str();
  const std::deque<std::string> lines;
  const std::string hello =
      tolvek_sim::helloMessage({"", "{}", &simulator.host().console(), &lines, {}});
  // The game's 120 ticks a second, and sim_speed's quarter to eight times the game's.
  EXPECT_NE(hello.find(R"("clock":{"ticksPerSecond":120,"slowest":0.25,"fastest":8})"),
            std::string::npos)
      << hello;
  for (const testhost::Setting& setting : simulator.host().console().settings()) {
    const std::vector<std::string> completed = simulator.choicesOf(setting.name);
    const std::string control = completed == std::vector<std::string>{"0", "1"} ? "switch"
                                : !completed.empty()                            ? "choice"
                                : setting.hasMin && setting.hasMax              ? "slider"
                                                                                : "text";
    EXPECT_EQ(controlIn(hello, setting.name), control) << setting.name;
  }
  EXPECT_EQ(controlIn(hello, "tolvek_moving"), "switch");
  EXPECT_EQ(controlIn(hello, "tolvek_bouncyness"), "slider") << "its default is 1.0";
  EXPECT_EQ(controlIn(hello, "tolvek_move_center"), "text");
  EXPECT_EQ(controlIn(hello, "sim_world"), "choice");
  EXPECT_NE(hello.find(R"("control":"choice","choices":["room","arena","open"])"),
            std::string::npos);
}

}  // namespace
}  // namespace tolvek::test
