// Hostile values of every setting, each refused or taken within its limits, the plug-in running on.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>

#include "ExpectedSettings.h"
#include "PluginFixture.h"

namespace tolvek::test {
namespace {

/// A value nobody should type into a numeric setting, and the number it spells when it
/// spells one, however large. The centre shift's own hostile values are in its table.
struct HostileValue {
  const char* name;
  std::string text;
  std::optional<double> number;  ///< none: the console refuses the value
  friend void PrintTo(const HostileValue& v, std::ostream* os) { *os << v.name; }
};

const std::string kMegabyte(1 << 20, '7');

const HostileValue kValues[] = {
    {"Empty", "", std::nullopt},
    {"BlanksOnly", "     ", std::nullopt},
    {"BlanksAround", "  7  ", 7},
    {"NaN", "nan", std::nullopt},
    {"Infinity", "inf", std::nullopt},
    {"MinusInfinity", "-inf", std::nullopt},
    {"Overflow", "1e999", std::numeric_limits<double>::infinity()},
    {"BeyondAFloat", "4e38", 4e38},
    {"FarBelow", "-3e38", -3e38},
    {"ElevenDigits", "12345678901", 12345678901.0},
    {"TwentyDigits", "12345678901234567890", 12345678901234567890.0},
    {"MinusZero", "-0", 0},
    {"Hex", "0x10", std::nullopt},
    {"Megabyte", kMegabyte, std::numeric_limits<double>::infinity()},
    {"NotUtf8", "\xff\xfe\xc3", std::nullopt},
    {"CentreShift", "x 2147483647", std::nullopt},
};

/// Every numeric setting: all but the centre shift.
std::vector<ExpectedSetting> numericSettings() {
  std::vector<ExpectedSetting> numeric;
  for (const ExpectedSetting& s : kExpectedSettings) {
    if (std::string(s.name) != "tolvek_move_center") numeric.push_back(s);
  }
  return numeric;
}

/// A placed, moving box with a ball inside, into which each numeric setting gets a hostile
/// value.
class HostileInput
    : public PlacedBoxTest,
      public ::testing::WithParamInterface<std::tuple<ExpectedSetting, HostileValue>> {
 protected:
  void SetUp() override {
    PlacedBoxTest::SetUp();
    set("tolvek_moving", "1");
    set("tolvek_x_speed", "5");
    set("tolvek_x_moving_distance", "100");
    putBall({kCenter.x + 100, kCenter.y + 200, kCenter.z + 150}, {0, 0, -1000});
    tick(3);
  }
};

TEST_P(HostileInput, RefusedOrTakenWithinTheLimitsAndThePluginRunsOn) {
  const auto& [setting, value] = GetParam();
  const std::string before = host.console().findSetting(setting.name)->value;
  const bool fine = set(setting.name, value.text);
  const std::string& after = host.console().findSetting(setting.name)->value;

  if (value.number) {
    EXPECT_TRUE(fine) << joinedErrors();
    // Taken, and held within the setting's own limits: a number beyond a float's range too.
    const double expected = std::clamp(*value.number, static_cast<double>(setting.min),
                                       static_cast<double>(setting.max));
    EXPECT_EQ(std::stod(after), expected) << after;
  } else {
    EXPECT_FALSE(fine);
    EXPECT_EQ(after, before);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind(std::string(setting.name) + ": \"", 0), 0u) << errors[0];
    // "is not a number" or "is not a finite number", and the range it takes.
    EXPECT_NE(errors[0].find(" number; it takes numbers from "), std::string::npos) << errors[0];
    EXPECT_LT(errors[0].size(), 200u) << "the value is quoted in full";
  }

  // Whatever happened, the plug-in ticks and draws on.
  errors.clear();
  tick(5);
  const std::vector<testhost::DrawnLine> lines = frame(RecordingProjection());
  EXPECT_TRUE(errors.empty()) << joinedErrors();
  EXPECT_EQ(lines.size(), 12u);
}

INSTANTIATE_TEST_SUITE_P(Values, HostileInput,
                         ::testing::Combine(::testing::ValuesIn(numericSettings()),
                                            ::testing::ValuesIn(kValues)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "_" +
                                  std::get<1>(info.param).name;
                         });

}  // namespace
}  // namespace tolvek::test
