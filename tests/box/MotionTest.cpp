// The box moving along an axis: turned back past its distance, and back into range when put out.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "PluginFixture.h"

namespace tolvek::test {
namespace {

/// One change of a setting, then where the box stands after each of the ticks that follow.
struct Phase {
  /// "speed" or "moving_distance" of the axis, or "moving"; null to change nothing.
  const char* setting;
  const char* value;  ///< its new value
  /// The offset along the axis after each tick.
  std::vector<float> offsets;
};

/// The box moving along one axis: its speed and distance, how many ticks it runs first, and
/// what it does next.
struct MotionCase {
  const char* name;
  int speed;
  int distance;
  int ticksBefore;
  std::vector<Phase> phases;
  friend void PrintTo(const MotionCase& c, std::ostream* os) { *os << c.name; }
};

const MotionCase kMotionCases[] = {
    {"TurnsOncePastTheDistance", 5, 100, 19, {{nullptr, nullptr, {100, 105, 100, 95}}}},
    {"TurnsAgainPastTheOtherSide", 5, 100, 61, {{nullptr, nullptr, {-100, -105, -100, -95}}}},
    {"ZeroDistanceShakesAboutTheCentre", 5, 0, 0, {{nullptr, nullptr, {5, 0, -5, 0, 5}}}},
    // Left outside its range by a lower distance or a new speed, the box travels back.
    {"LoweredDistanceTravelsBack",
     5,
     1000,
     100,
     {{"moving_distance", "100", {505, 500, 495, 490}}}},
    {"SpeedSetRightAfterATurnTravelsBack", 5, 100, 21, {{"speed", "7", {112, 105, 98}}}},
    // At -80 on the way down, after 58 ticks.
    {"LoweredDistanceOnTheFarSideTravelsBack",
     5,
     100,
     58,
     {{"moving_distance", "50", {-85, -80, -75, -70}}}},
    {"SpeedSetOnTheWayBackGoesForward", 5, 100, 25, {{"speed", "5", {90, 95}}}},
    {"MotionOffStandsAndOnGoesOn",
     5,
     100,
     21,
     {{"moving", "0", {105, 105}}, {"moving", "1", {100, 95}}}},
};

/// A motion case run along one of the axes of the placed box; the other two stay put.
class Motion : public PlacedBoxTest,
               public ::testing::WithParamInterface<std::tuple<Axis, MotionCase>> {
 protected:
  std::string settingOf(Axis axis, const std::string& setting) {
    if (setting == "moving") return "tolvek_moving";
    return std::string("tolvek_") + letterOf(axis) + "_" + setting;
  }
};

TEST_P(Motion, AlongTheAxis) {
  const auto& [axis, c] = GetParam();
  set("tolvek_moving", "1");
  set(settingOf(axis, "speed"), std::to_string(c.speed));
  set(settingOf(axis, "moving_distance"), std::to_string(c.distance));
  tick(c.ticksBefore);
  for (const Phase& phase : c.phases) {
    if (phase.setting != nullptr) set(settingOf(axis, phase.setting), phase.value);
    std::vector<Vector> offsets;
    std::vector<Vector> expected;
    for (const float offset : phase.offsets) {
      tick();
      offsets.push_back(drawnOffset());
      expected.push_back(along(axis, offset));
    }
    EXPECT_EQ(offsets, expected) << "after " << (phase.setting ? phase.setting : "no change");
  }
  EXPECT_TRUE(errors.empty()) << joinedErrors();
}

INSTANTIATE_TEST_SUITE_P(Cases, Motion,
                         ::testing::Combine(::testing::Values(Axis::X, Axis::Y, Axis::Z),
                                            ::testing::ValuesIn(kMotionCases)),
                         kAxisCaseName);

}  // namespace
}  // namespace tolvek::test
