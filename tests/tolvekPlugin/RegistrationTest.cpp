// What the plug-in registers on load: twelve settings, three commands, each handler after its own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ExpectedSettings.h"
#include "PluginFixture.h"

namespace tolvek::test {
namespace {

using RegistrationTest = PluginTest;

// Compares what the host's console holds after the plug-in has loaded with the table of expected
// settings and the three commands, then loads the plug-in again to check the order of the
// registering calls. Settings and commands are matched by position, so a changed order fails as a
// changed value does. A new setting needs its row in kExpectedSettings at the same place.
TEST_F(RegistrationTest, TwelveSettingsWithTheirArguments) {
  const auto& settings = host.console().settings();
  // This must stop the test on a mismatch, because the loop indexes both lists with the same i.
  ASSERT_EQ(settings.size(), kExpectedSettings.size());
  for (std::size_t i = 0; i < settings.size(); ++i) {
    const testhost::Setting& s = settings[i];
    const ExpectedSetting& e = kExpectedSettings[i];
    SCOPED_TRACE(e.name);
    EXPECT_EQ(s.name, e.name);
    EXPECT_EQ(s.defaultValue, e.defaultValue);
    EXPECT_EQ(s.value, e.defaultValue);
    EXPECT_EQ(s.description, e.description);
    EXPECT_EQ(s.searchable, e.searchable);
    EXPECT_EQ(s.hasMin, e.hasMin);
    EXPECT_EQ(s.min, e.min);
    EXPECT_EQ(s.hasMax, e.hasMax);
    EXPECT_EQ(s.max, e.max);
    EXPECT_EQ(s.save, e.save);
    EXPECT_EQ(s.handlers.size(), e.handled ? 1u : 0u);
  }
}

// The descriptions are the plug-in's own texts, spelling included ("actives", the trailing
// spaces): players have always seen them so, and they are kept on purpose.
TEST_F(RegistrationTest, ThreeCommandsInOrder) {
  const auto& commands = host.console().commands();
  ASSERT_EQ(commands.size(), 3u);
  EXPECT_EQ(commands[0].name, "tolvek_place");
  EXPECT_EQ(commands[0].description, "Spawns the tolvek at to your car's position and actives it");
  EXPECT_EQ(commands[0].permission, 36);
  EXPECT_EQ(commands[1].name, "tolvek_deactivate");
  EXPECT_EQ(commands[1].description, "Deactivates ");
  EXPECT_EQ(commands[1].permission, 0);
  EXPECT_EQ(commands[2].name, "tolvek_activate");
  EXPECT_EQ(commands[2].description, "activates ");
  EXPECT_EQ(commands[2].permission, 36);
}

TEST_F(RegistrationTest, EachHandlerFollowsItsSettingAndNothingElseHappens) {
  // The fixture has already loaded the plug-in, so it is unloaded first and the second load is the
  // one recorded.
  host.unload();
  // A failed ASSERT_TRUE leaves just the lambda; the checks below it still run.
  const std::vector<std::string> ops = opsDuring([&] { ASSERT_TRUE(host.load(pluginPath())); });
  std::vector<std::string> expected;
  for (const ExpectedSetting& s : kExpectedSettings) {
    expected.push_back("registerCvar");
    if (s.handled) expected.push_back("addOnValueChanged");
  }
  // The three commands come after the last setting. As the whole list is compared, any other host
  // call recorded during the load would fail the test.
  expected.insert(expected.end(), 3, "registerNotifier");
  EXPECT_EQ(ops, expected);
  EXPECT_EQ(host.game().drawableCount(), 0u);
  EXPECT_EQ(host.game().hookCount(), 0u);
}

}  // namespace
}  // namespace tolvek::test
