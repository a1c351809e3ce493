// The size settings reshaping the box on their axis, and tolvek_move_center's shifts and refusals.
#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string>
#include <tuple>

#include "PluginFixture.h"

namespace tolvek::test {
namespace {

using SettingsTest = PlacedBoxTest;

/// The box as drawn when it stands at `center` with half sizes `half`, each corner one
/// single-precision sum, as the plug-in computes it.
DrawnBox boxAt(Vector center, Vector half) {
  return {{center.x - half.x, center.y - half.y, center.z - half.z},
          {center.x + half.x, center.y + half.y, center.z + half.z}};
}

void expectDrawn(const DrawnBox& drawn, const DrawnBox& expected) {
  EXPECT_EQ(drawn.low, expected.low);
  EXPECT_EQ(drawn.high, expected.high);
}

/// A value of one size setting and the half size it gives along X, Y and Z.
struct SizeCase {
  const char* name;
  const char* value;
  std::array<float, 3> half;  ///< by the axis of the setting
  friend void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }
};

const SizeCase kSizeCases[] = {
    {"OddLosesHalfAUnit", "1001", {500, 500, 500}},
    {"ReadAsAWholeNumber", "500.9", {250, 250, 250}},
    {"AboveTheMaximum", "9000", {4000, 4000, 1000}},
    // At least 10: a negative size once left the box drawn with nothing inside it.
    {"NegativeIsRaisedToTheMinimum", "-800", {5, 5, 5}},
    {"ZeroIsRaisedToTheMinimum", "0", {5, 5, 5}},
};

/// A size setting changed on one axis reshapes the box on that axis only, about its centre.
class Size : public SettingsTest,
             public ::testing::WithParamInterface<std::tuple<Axis, SizeCase>> {};

TEST_P(Size, ReshapesTheBoxOnItsAxis) {
  const auto& [axis, c] = GetParam();
  ASSERT_TRUE(set(std::string("tolvek_") + letterOf(axis) + "_size", c.value));
  Vector half = kHalf;
  component(half, axis) = c.half[static_cast<int>(axis)];
  expectDrawn(drawnBox(), boxAt(kCenter, half));
  EXPECT_TRUE(errors.empty()) << joinedErrors();
}

INSTANTIATE_TEST_SUITE_P(Cases, Size,
                         ::testing::Combine(::testing::Values(Axis::X, Axis::Y, Axis::Z),
                                            ::testing::ValuesIn(kSizeCases)),
                         kAxisCaseName);

TEST_F(SettingsTest, SizeTheConsoleRefusesChangesNothing) {
  EXPECT_FALSE(set("tolvek_x_size", "wide"));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("tolvek_x_size"), std::string::npos);
  EXPECT_NE(errors[0].find("wide"), std::string::npos);
  expectDrawn(drawnBox(), boxAt(kCenter, kHalf));
}

/// The type of what a handler threw, as the standard library names it.
const char* failureType(testhost::HandlerFailure::Kind kind) {
  using Kind = testhost::HandlerFailure::Kind;
  switch (kind) {
    case Kind::InvalidArgument:
      return "std::invalid_argument";
    case Kind::OutOfRange:
      return "std::out_of_range";
    default:
      return "another type";
  }
}

/// What the error of a centre shift says: its type and a part of its message.
struct ShiftError {
  const char* type;  ///< "std::out_of_range" or "std::invalid_argument"
  const char* says;  ///< a part of the message
};

constexpr ShiftError kNoError{nullptr, nullptr};
constexpr ShiftError kNoAxis{"std::invalid_argument",
                             "does not start with an axis letter, x, y or z; write it as x 300"};
constexpr ShiftError kNoAmount{"std::invalid_argument",
                               "has no whole amount after the axis letter; write it as "};
constexpr ShiftError kTooFar{"std::out_of_range",
                             "moves too far: the amount must lie between -2147483648 and "
                             "2147483647"};
/// More than a whole amount after the letter; `says` is what follows the amount.
constexpr ShiftError after(const char* says) { return {"std::invalid_argument", says}; }

const std::string kMegabyte(1 << 20, '7');

/// A value of "tolvek_move_center". In `text`, '@' stands for the axis letter in lower
/// case and '^' for it in upper case.
struct ShiftCase {
  const char* name;
  std::string text;
  double amount;  ///< how far the centre moves along the axis
  ShiftError error;
  friend void PrintTo(const ShiftCase& c, std::ostream* os) { *os << c.name; }
};

const ShiftCase kShiftCases[] = {
    {"Spaced", "@ 300", 300, kNoError},
    {"Joined", "@300", 300, kNoError},
    {"SpacesAround", "   @ 300   ", 300, kNoError},
    {"Negative", "@ -50", -50, kNoError},
    {"JoinedNegative", "@-50", -50, kNoError},
    {"PlusSign", "@ +20", 20, kNoError},
    {"LeadingZeros", "@ 007", 7, kNoError},
    {"TabBeforeTheAmount", "@\t7", 7, kNoError},
    {"MinusZero", "@ -0", 0, kNoError},
    {"UpperCaseLetter", "^ 300", 300, kNoError},
    {"AtTheUpperLimit", "@ 2147483647", 2147483647.0, kNoError},
    {"AtTheLowerLimit", "@ -2147483648", -2147483648.0, kNoError},
    {"LetterAlone", "@", 0, kNoAmount},
    {"NoDigits", "@ abc", 0, kNoAmount},
    {"UpperCaseNoDigits", "^ abc", 0, kNoAmount},
    {"SignAlone", "@ -", 0, kNoAmount},
    {"SpaceAfterTheSign", "@ - 5", 0, kNoAmount},
    {"NaN", "@ nan", 0, kNoAmount},
    {"Infinity", "@ inf", 0, kNoAmount},
    {"NotUtf8", "@ \xff\xfe\xc3", 0, kNoAmount},
    {"TrailingLetters", "@ 12abc", 0, after("has \"abc\" after the whole amount 12")},
    {"LetterOForZero", "@ 3OO", 0, after("has \"OO\" after the whole amount 3")},
    {"Fraction", "@ 1.5", 0, after("has \".5\" after the whole amount 1")},
    {"Exponent", "@ 1e999", 0, after("has \"e999\" after the whole amount 1")},
    {"Hex", "@ 0x10", 0, after("has \"x10\" after the whole amount 0")},
    {"TwoAmounts", "@ 3 4", 0, after("has \" 4\" after the whole amount 3")},
    {"TabAfterTheAmount", "@ 7\t", 0, after("has \"\\t\" after the whole amount 7")},
    {"NulAfterTheAmount", std::string("@ 7\0\x05", 5), 0,
     after("has \"\\x00\\x05\" after the whole amount 7")},
    {"ElevenDigits", "@ 12345678901", 0, kTooFar},
    {"PastTheUpperLimit", "@ 2147483648", 0, kTooFar},
    {"PastTheLowerLimit", "@ -2147483649", 0, kTooFar},
    {"MegabyteOfDigits", "@ " + kMegabyte, 0, kTooFar},
};

// The letter is read first: whatever follows, a value that does not start with one is
// refused for that.
const ShiftCase kValueCases[] = {
    {"Empty", "", 0, {"std::out_of_range", "the value is empty; write it as x 300"}},
    {"SpacesOnly", "     ", 0, kNoAxis},
    {"OtherLetter", "w 5", 0, kNoAxis},
    {"OtherUpperCaseLetter", "W 5", 0, kNoAxis},
    {"OtherLetterWithoutAmount", "w abc", 0, kNoAxis},
    {"OtherLetterTooFar", "w 12345678901", 0, kNoAxis},
    {"NumberAlone", "300", 0, kNoAxis},
    {"NotUtf8", "\xff\xfe\xc3", 0, kNoAxis},
    {"Megabyte", kMegabyte, 0, kNoAxis},
};

/// The value of a case with the axis letter put in.
std::string shiftText(const std::string& text, Axis axis) {
  std::string value = text;
  for (char& ch : value) {
    if (ch == '@') ch = letterOf(axis);
    if (ch == '^') ch = static_cast<char>(letterOf(axis) - 'a' + 'A');
  }
  return value;
}

class MoveCenter : public SettingsTest,
                   public ::testing::WithParamInterface<std::tuple<Axis, ShiftCase>> {};

TEST_P(MoveCenter, Value) {
  const auto& [axis, c] = GetParam();
  const std::string value = shiftText(c.text, axis);
  const bool fine = set("tolvek_move_center", value);
  EXPECT_EQ(fine, c.error.type == nullptr);
  if (c.error.type != nullptr) {
    ASSERT_EQ(errors.size(), 1u);
    const std::string& report = errors[0];
    EXPECT_EQ(report.rfind("tolvek_move_center: ", 0), 0u) << report;
    ASSERT_TRUE(host.console().lastFailure());
    EXPECT_STREQ(failureType(host.console().lastFailure()->kind), c.error.type) << report;
    EXPECT_NE(report.find(c.error.says), std::string::npos) << report;
    EXPECT_LT(report.size(), 300u) << "the value is quoted in full";
  } else {
    EXPECT_TRUE(errors.empty()) << joinedErrors();
  }
  Vector center = kCenter;
  component(center, axis) += static_cast<float>(c.amount);
  expectDrawn(drawnBox(), boxAt(center, kHalf));
  // The value stays as set: the handler neither changes nor clears it.
  EXPECT_EQ(host.console().findSetting("tolvek_move_center")->value, value);
}

INSTANTIATE_TEST_SUITE_P(OnEachAxis, MoveCenter,
                         ::testing::Combine(::testing::Values(Axis::X, Axis::Y, Axis::Z),
                                            ::testing::ValuesIn(kShiftCases)),
                         kAxisCaseName);
INSTANTIATE_TEST_SUITE_P(Refused, MoveCenter,
                         ::testing::Combine(::testing::Values(Axis::X),
                                            ::testing::ValuesIn(kValueCases)),
                         kAxisCaseName);

TEST_F(SettingsTest, ShiftMessageNamesTheValueAndTheWayToWriteIt) {
  set("tolvek_move_center", "x abc");
  set("tolvek_move_center", "Z 3OO");
  EXPECT_EQ(errors, (std::vector<std::string>{
                        "tolvek_move_center: \"x abc\" has no whole amount after the axis "
                        "letter; write it as x 300",
                        "tolvek_move_center: \"Z 3OO\" has \"OO\" after the whole amount 3; "
                        "write it as z 300"}));
}

TEST_F(SettingsTest, RepeatedShiftsAccumulate) {
  set("tolvek_move_center", "x 300");
  set("tolvek_move_center", "x 300");
  set("tolvek_move_center", "y -5");
  expectDrawn(drawnBox(), boxAt({kCenter.x + 600, kCenter.y - 5, kCenter.z}, kHalf));
}

TEST_F(SettingsTest, NextPlacementUndoesAShift) {
  set("tolvek_move_center", "z 100");
  run("tolvek_place");
  expectDrawn(drawnBox(), boxAt(kCenter, kHalf));
}

TEST_F(SettingsTest, FailedShiftLeavesThePluginWorking) {
  set("tolvek_move_center", "x");
  set("tolvek_move_center", "x 10");
  expectDrawn(drawnBox(), boxAt({kCenter.x + 10, kCenter.y, kCenter.z}, kHalf));
  EXPECT_TRUE(host.loaded());
}

}  // namespace
}  // namespace tolvek::test
