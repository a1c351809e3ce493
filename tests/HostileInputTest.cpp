#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <tuple>

#include "PluginFixture.h"
#include "testhost/NumberText.h"

namespace tolvek::test {
namespace {

/// A value nobody should type, and what "tolvek_move_center" makes of it.
struct HostileValue {
  const char* name;
  std::string text;
  const char* shiftError;  ///< the exception the shift ends with, or null
  float shiftX;            ///< how far it moves the box along X when it ends normally
  friend void PrintTo(const HostileValue& v, std::ostream* os) { *os << v.name; }
};

const std::string kMegabyte(1 << 20, '7');

// For the centre shift the first character is the axis letter and the rest the amount,
// read before the letter is looked at.
const HostileValue kValues[] = {
    {"Empty", "", "std::out_of_range", 0},
    {"BlanksOnly", "     ", "std::invalid_argument", 0},
    {"NaN", "nan", "std::invalid_argument", 0},
    {"Infinity", "inf", "std::invalid_argument", 0},
    {"MinusInfinity", "-inf", "std::invalid_argument", 0},
    {"Overflow", "1e999", "std::invalid_argument", 0},
    {"ElevenDigits", "12345678901", "std::out_of_range", 0},
    {"TwentyDigits", "12345678901234567890", "std::out_of_range", 0},
    {"MinusZero", "-0", nullptr, 0},
    {"Hex", "0x10", "std::invalid_argument", 0},
    {"Megabyte", kMegabyte, "std::out_of_range", 0},
    {"NotUtf8", "\xff\xfe\xc3", "std::invalid_argument", 0},
    {"ShiftAtTheLimit", "x 2147483647", nullptr, 2147483647.0f},
    {"ShiftPastTheLimit", "x 2147483648", "std::out_of_range", 0},
};

const char* const kSettings[] = {
    "tolvek_x_size",
    "tolvek_y_size",
    "tolvek_z_size",
    "tolvek_moving",
    "tolvek_x_speed",
    "tolvek_y_speed",
    "tolvek_z_speed",
    "tolvek_x_moving_distance",
    "tolvek_y_moving_distance",
    "tolvek_z_moving_distance",
    "tolvek_move_center",
    "tolvek_bouncyness",
};

/// A placed, moving box with a ball inside, into which each setting gets a hostile value.
class HostileInput : public PluginTest,
                     public ::testing::WithParamInterface<std::tuple<const char*, HostileValue>> {
 protected:
  void SetUp() override {
    PluginTest::SetUp();
    set("tolvek_moving", "1");
    set("tolvek_x_speed", "5");
    set("tolvek_x_moving_distance", "100");
    ASSERT_TRUE(run("tolvek_place"));
    putBall({100, 200, 600}, {0, 0, -1000});
    tick(3);
  }
};

TEST_P(HostileInput, RefusedOrTakenAndThePluginRunsOn) {
  const auto& [setting, value] = GetParam();
  const std::string before = host.console().findSetting(setting)->value;
  const DrawnBox boxBefore = drawnBox();
  const bool fine = set(setting, value.text);
  const std::string& after = host.console().findSetting(setting)->value;

  if (std::string(setting) == "tolvek_move_center") {
    EXPECT_EQ(fine, value.shiftError == nullptr);
    EXPECT_EQ(after, value.text);
    if (value.shiftError != nullptr) {
      ASSERT_EQ(errors.size(), 1u);
      EXPECT_NE(errors[0].find(value.shiftError), std::string::npos) << errors[0];
    }
    const DrawnBox box = drawnBox();
    EXPECT_EQ(box.low.x, boxBefore.low.x + value.shiftX);
    EXPECT_EQ(box.low.y, boxBefore.low.y);
    EXPECT_EQ(box.low.z, boxBefore.low.z);
  } else if (testhost::parseFiniteNumber(value.text)) {
    EXPECT_TRUE(fine) << joinedErrors();
    EXPECT_TRUE(testhost::parseFiniteNumber(after)) << after;
  } else {
    EXPECT_FALSE(fine);
    EXPECT_EQ(after, before);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind(std::string(setting) + ": \"", 0), 0u) << errors[0];
    EXPECT_NE(errors[0].find("is not a finite number"), std::string::npos);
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
                         ::testing::Combine(::testing::ValuesIn(kSettings),
                                            ::testing::ValuesIn(kValues)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param)) + "_" +
                                  std::get<1>(info.param).name;
                         });

}  // namespace
}  // namespace tolvek::test
