/*
 * Sets console values on a placed box and reads their effect back from the lines the renderer
 * draws. The fixture places the box first, because drawnBox() needs an active one. The size tests
 * cover halving, clamping, truncation and refusal. The rest cover tolvek_move_center: how its text
 * is parsed, which exception a bad value ends in, and how shifts add up until the next placement.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <string>

#include "PluginFixture.h"

namespace tolvek::test {
namespace {

/// A placed box at the car (0, 0, 17): it stands with its centre at (0, 0, 517).
class SettingsTest : public PluginTest {
 protected:
  void SetUp() override {
    PluginTest::SetUp();
    ASSERT_TRUE(run("tolvek_place"));
  }
  Vector drawnCenter() { return drawnBox().center(); }
};

// The half size is a whole number: 1001 / 2 gives 500, not 500.5, while the console keeps 1001.
TEST_F(SettingsTest, OddSizeLosesHalfAUnit) {
  ASSERT_TRUE(set("tolvek_x_size", "1001"));
  EXPECT_EQ(host.console().findSetting("tolvek_x_size")->value, "1001");
  EXPECT_EQ(drawnBox().high.x, 500);
}

TEST_F(SettingsTest, SizesAreClampedToTheirMaximumOnly) {
  set("tolvek_x_size", "9000");
  set("tolvek_z_size", "3000");
  set("tolvek_y_size", "-4");  // the minimum of 10 is off
  const DrawnBox box = drawnBox();
  // The box is centred on x = 0, so its high side equals half the size: 9000 is cut to 8000, half
  // of which is 4000.
  EXPECT_EQ(box.high.x, 4000);
  // The centre is raised along Z, so the full height is measured instead of one side.
  EXPECT_EQ(box.high.z - box.low.z, 2000);
  EXPECT_EQ(box.high.y, -2);  // a negative half size
  EXPECT_TRUE(errors.empty()) << joinedErrors();
}

// 500.9 is cut to 500 before halving; kept whole it would give 250.45.
TEST_F(SettingsTest, SizesAreReadAsWholeNumbers) {
  set("tolvek_x_size", "500.9");
  EXPECT_EQ(drawnBox().high.x, 250);
}

TEST_F(SettingsTest, RefusedValueChangesNothing) {
  EXPECT_FALSE(set("tolvek_x_size", "wide"));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("tolvek_x_size"), std::string::npos);
  EXPECT_NE(errors[0].find("wide"), std::string::npos);
  // Still half of the default 1000.
  EXPECT_EQ(drawnBox().high.x, 500);
}

// One value for tolvek_move_center with its expected outcome. Cases that end in an exception carry
// a zero shift, so the same check shows that the box has not moved.
struct ShiftCase {
  const char* name;
  std::string value;
  Vector shift;       ///< how far the centre moves
  const char* error;  ///< the exception the handler ends with, or null
  friend void PrintTo(const ShiftCase& c, std::ostream* os) { *os << c.name; }
};

class MoveCenter : public SettingsTest, public ::testing::WithParamInterface<ShiftCase> {};

TEST_P(MoveCenter, Value) {
  const ShiftCase& c = GetParam();
  const bool fine = set("tolvek_move_center", c.value);
  EXPECT_EQ(fine, c.error == nullptr);
  if (c.error != nullptr) {
    // Fatal, because errors[0] is read next.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(
        errors[0].rfind(std::string("tolvek_move_center: the change handler threw ") + c.error, 0),
        0u)
        << errors[0];
  } else {
    EXPECT_TRUE(errors.empty()) << joinedErrors();
  }
  const Vector center = drawnCenter();
  // The box starts at (0, 0, 517), so "z -50" must give 467.
  EXPECT_EQ(center, (Vector{c.shift.x, c.shift.y, 517 + c.shift.z}));
  // The value stays as set: the handler neither changes nor clears it.
  EXPECT_EQ(host.console().findSetting("tolvek_move_center")->value, c.value);
}

// Spaces around the text are dropped, the first character is the axis letter and the rest the
// amount. The amount is read up to the first character that does not fit, so "12abc" counts as 12,
// and it is read before the letter is judged: "X 300" does nothing, but "X abc" throws.
INSTANTIATE_TEST_SUITE_P(
    Values, MoveCenter,
    ::testing::Values(
        ShiftCase{"Spaced", "x 300", {300, 0, 0}, nullptr},
        ShiftCase{"Joined", "x300", {300, 0, 0}, nullptr},
        ShiftCase{"SpacesAround", "   x 300   ", {300, 0, 0}, nullptr},
        ShiftCase{"Down", "z -50", {0, 0, -50}, nullptr},
        ShiftCase{"JoinedNegative", "z-50", {0, 0, -50}, nullptr},
        ShiftCase{"PlusSign", "y +20", {0, 20, 0}, nullptr},
        ShiftCase{"TrailingLetters", "x 12abc", {12, 0, 0}, nullptr},
        ShiftCase{"TabBeforeAmount", "x\t7", {7, 0, 0}, nullptr},
        ShiftCase{"UpperCaseLetterIsNoAxis", "X 300", {0, 0, 0}, nullptr},
        ShiftCase{"OtherLetter", "w 300", {0, 0, 0}, nullptr},
        ShiftCase{"Empty", "", {0, 0, 0}, "std::out_of_range"},
        ShiftCase{"LetterAlone", "x", {0, 0, 0}, "std::invalid_argument"},
        ShiftCase{"NoDigits", "x abc", {0, 0, 0}, "std::invalid_argument"},
        ShiftCase{"ElevenDigits", "x 12345678901", {0, 0, 0}, "std::out_of_range"},
        ShiftCase{"SpacesOnlyAreNotTrimmed", "   ", {0, 0, 0}, "std::invalid_argument"},
        ShiftCase{"AmountReadBeforeTheLetter", "X abc", {0, 0, 0}, "std::invalid_argument"},
        ShiftCase{"UpperCaseElevenDigits", "X 12345678901", {0, 0, 0}, "std::out_of_range"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsTest, RepeatedShiftsAccumulate) {
  set("tolvek_move_center", "x 300");
  set("tolvek_move_center", "x 300");
  set("tolvek_move_center", "y -5");
  EXPECT_EQ(drawnCenter(), (Vector{600, -5, 517}));
}

// The shift takes the centre to 617; placing the box again works it out afresh from the car, 17 +
// 500.
TEST_F(SettingsTest, NextPlacementUndoesAShift) {
  set("tolvek_move_center", "z 100");
  run("tolvek_place");
  EXPECT_EQ(drawnCenter(), (Vector{0, 0, 517}));
}

// The first shift has no amount and throws; the second must start from an unmoved centre.
TEST_F(SettingsTest, FailedShiftLeavesThePluginWorking) {
  set("tolvek_move_center", "x");
  set("tolvek_move_center", "x 10");
  EXPECT_EQ(drawnCenter(), (Vector{10, 0, 517}));
  EXPECT_TRUE(host.loaded());
}

}  // namespace
}  // namespace tolvek::test
