// The plots' axes: values covered in a few round steps, times marked at round seconds.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "tolvek-sim/output/PlotAxes.h"

namespace tolvek::test {
namespace {

using tolvek_sim::RoundedAxis;

struct AxisCase {
  const char* name;
  double low;
  double high;
  std::vector<std::string> labels;  ///< the marks' labels, from low to high
  friend void PrintTo(const AxisCase& c, std::ostream* os) { *os << c.name; }
};

class ValueAxis : public ::testing::TestWithParam<AxisCase> {};

TEST_P(ValueAxis, CoversTheRangeInAFewRoundSteps) {
  const AxisCase& c = GetParam();
  const RoundedAxis axis = tolvek_sim::roundedAxis(c.low, c.high, 5);
  EXPECT_LE(axis.low, c.low);
  EXPECT_GE(axis.high, c.high);
  std::vector<std::string> labels;
  for (const double mark : axis.marks()) labels.push_back(axis.label(mark));
  EXPECT_EQ(labels, c.labels);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ValueAxis,
    ::testing::Values(
        // The demo's ball: from the floor to under the ceiling.
        AxisCase{"HeightFromTheFloor", 0, 1815.4, {"0", "500", "1000", "1500", "2000"}},
        // A step of 100 would take 6 gaps, one more than 5.
        AxisCase{"OffsetsAroundZero", -204, 204, {"-400", "-200", "0", "200", "400"}},
        // A step of 2 would take 6.
        AxisCase{"AStepOfTwoAndAHalf", 0, 12, {"0.0", "2.5", "5.0", "7.5", "10.0", "12.5"}},
        AxisCase{"SmallSteps", 0, 0.09, {"0.00", "0.02", "0.04", "0.06", "0.08", "0.10"}},
        AxisCase{
            "AllBelowZero", -1234, -1001, {"-1250", "-1200", "-1150", "-1100", "-1050", "-1000"}},
        AxisCase{"OnAStepAlready", 0, 1000, {"0", "200", "400", "600", "800", "1000"}},
        // A range of no width: a unit each side of zero, or a unit above the value.
        AxisCase{"NothingButZero", 0, 0, {"-1.0", "-0.5", "0.0", "0.5", "1.0"}},
        AxisCase{"OneValue", 92.75, 92.75, {"92.75", "93.00", "93.25", "93.50", "93.75"}}),
    [](const ::testing::TestParamInfo<AxisCase>& info) { return info.param.name; });

TEST(TimeAxis, MarksAtRoundTimesInAtMostTheGapsAsked) {
  struct Case {
    std::int64_t span;
    int most;
    std::int64_t step;
  };
  const Case cases[] = {
      {0, 6, 1},
      {6, 6, 1},
      {7, 6, 2},
      {30, 6, 5},
      {31, 6, 6},
      {1799, 6, 600},
      {1800, 6, 600},
      {3601, 6, 1200},
      {45000, 6, 14400},
      {432000 * 6, 6, 432000},
      {432000 * 6 + 1, 6, 864000},
      {432000 * 20, 6, 1728000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tolvek_sim::timeStep(c.span, c.most), c.step) << c.span << " in " << c.most;
  }
}

TEST(TimeAxis, ASecondsMarkHasTheDecimalsOfItsStep) {
  EXPECT_EQ(tolvek_sim::secondsMark(600, 600), "5 s");
  EXPECT_EQ(tolvek_sim::secondsMark(0, 120), "0 s");
  EXPECT_EQ(tolvek_sim::secondsMark(60, 60), "0.5 s");
  EXPECT_EQ(tolvek_sim::secondsMark(24, 12), "0.2 s");
  EXPECT_EQ(tolvek_sim::secondsMark(6, 6), "0.05 s");
  // A tick's time to the hundredth, as the log writes it: tick 2 starts at 0.0167 s.
  EXPECT_EQ(tolvek_sim::secondsMark(2, 2), "0.02 s");
}

}  // namespace
}  // namespace tolvek::test
