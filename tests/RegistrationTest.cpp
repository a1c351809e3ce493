/*
 * Compares what the loaded plug-in has registered with the host against fixed expectations: the
 * settings with their arguments, the commands, and the exact sequence of calls. The first two
 * tests read the console after the fixture's load. The last one unloads the library and loads it
 * again under a trace, because the first load happened in SetUp with no trace attached.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PluginFixture.h"

namespace tolvek::test {
namespace {

// One row of the table below, compared by index with the setting registered at the same place, so
// the order of rows matters.
struct ExpectedSetting {
  const char* name;
  const char* defaultValue;
  const char* description;
  bool searchable;
  bool hasMin;
  // Compared even when hasMin is false: the three sizes expect 10 here with the bound switched
  // off.
  float min;
  bool hasMax;
  float max;
  bool save;
  // True when exactly one change handler is expected, false for none; only tolvek_moving has none.
  bool handled;
};

// The console as the plug-in leaves it after onLoad, in registration order.
const ExpectedSetting kSettings[] = {
    {"tolvek_x_size", "1000", "The size in x dimension", false, false, 10, true, 8000, true, true},
    {"tolvek_y_size", "1000", "The size in y dimension", false, false, 10, true, 8000, true, true},
    {"tolvek_z_size", "1000", "The size in z dimension", false, false, 10, true, 2000, true, true},
    {"tolvek_moving", "0", "Determines if the tolvek moves", true, true, 0, true, 1, true, false},
    {"tolvek_x_speed", "0", "Determines the speed in x dimension", true, true, 0, true, 10, true,
     true},
    {"tolvek_y_speed", "0", "Determines the speed in y dimension", true, true, 0, true, 10, true,
     true},
    {"tolvek_z_speed", "0", "Determines the speed in z dimension", true, true, 0, true, 10, true,
     true},
    {"tolvek_x_moving_distance", "0", "Determines how far the tolvek moves in x dimension", true,
     true, 0, true, 1000, true, true},
    {"tolvek_y_moving_distance", "0", "Determines how far the tolvek moves in y dimension", true,
     true, 0, true, 1000, true, true},
    {"tolvek_z_moving_distance", "0", "Determines how far the tolvek moves in z dimension", true,
     true, 0, true, 1000, true, true},
    {"tolvek_move_center", "", "Usage tolvek_move_center [dimension] [amount]", true, false, 0,
     false, 0, false, true},
    {"tolvek_bouncyness", "1.0",
     "How hard will the ball get pushed back: 1: very hard, 0: not at all", true, true, 0, true, 1,
     true, true},
};

using RegistrationTest = PluginTest;

TEST_F(RegistrationTest, TwelveSettingsWithTheirArguments) {
  const auto& settings = host.console().settings();
  // Must stop the test on a mismatch, since the loop uses one index for both lists.
  ASSERT_EQ(settings.size(), std::size(kSettings));
  for (std::size_t i = 0; i < settings.size(); ++i) {
    const testhost::Setting& s = settings[i];
    const ExpectedSetting& e = kSettings[i];
    // Adds the setting's name to each failure in this pass, which would otherwise not tell which
    // row it came from.
    SCOPED_TRACE(e.name);
    EXPECT_EQ(s.name, e.name);
    EXPECT_EQ(s.defaultValue, e.defaultValue);
    // Nothing has been set since loading, so the current value must still be the default.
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
  // Fatal, because the checks below index three commands.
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
  host.unload();
  // A failed ASSERT inside the lambda leaves only the lambda, so the comparisons below still run.
  const std::vector<std::string> ops = opsDuring([&] { ASSERT_TRUE(host.load(pluginPath())); });
  std::vector<std::string> expected;
  for (const ExpectedSetting& s : kSettings) {
    // The handler call must come directly after its own setting, not after all settings. With 12
    // settings, 11 handlers and 3 commands, 26 calls are expected.
    expected.push_back("registerCvar");
    if (s.handled) expected.push_back("addOnValueChanged");
  }
  expected.insert(expected.end(), 3, "registerNotifier");
  EXPECT_EQ(ops, expected);
  // Loading alone must add no drawable and no hook.
  EXPECT_EQ(host.game().drawableCount(), 0u);
  EXPECT_EQ(host.game().hookCount(), 0u);
}

}  // namespace
}  // namespace tolvek::test
