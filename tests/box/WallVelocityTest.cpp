// The wall velocity of a speed: exact within the settings' limits, saturated beyond 32 bits.
#include "box/WallVelocity.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>
#include <string>

namespace {

struct WallCase {
  const char* name;
  float speed;
  std::int32_t velocity;
  // GoogleTest finds this by name and prints the row's name in a failure message instead of its
  // raw bytes.
  friend void PrintTo(const WallCase& c, std::ostream* os) { *os << c.name; }
};

// Floats near this limit lie 2 apart: 17895696 * 120 = 2147483520 still fits, while the next
// float, 17895698, gives 2147483760, which is above 2147483647.
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

class WallVelocity : public ::testing::TestWithParam<WallCase> {};

TEST_P(WallVelocity, OfASpeed) { EXPECT_EQ(wallVelocity(GetParam().speed), GetParam().velocity); }

// Within the speed settings' limits the product is exact; beyond the 32-bit range it
// saturates, where a plain conversion would be undefined.
INSTANTIATE_TEST_SUITE_P(
    Cases, WallVelocity,
    ::testing::Values(
        WallCase{"Still", 0, 0}, WallCase{"Forward", 5, 600}, WallCase{"Backward", -7, -840},
        WallCase{"FastestSetting", 10, 1200}, WallCase{"TruncatedTowardZero", 0.999f, 119},
        WallCase{"NegativeTruncatedTowardZero", -0.999f, -119},
        WallCase{"LargestBelowTheLimit", 17895696, 2147483520},
        WallCase{"PastTheUpperLimit", 17895698, kMax}, WallCase{"FarPastTheUpperLimit", 1e9f, kMax},
        WallCase{"FarPastTheLowerLimit", -1e9f, kMin}, WallCase{"Infinity", kInfinity, kMax},
        WallCase{"MinusInfinity", -kInfinity, kMin},
        WallCase{"NaN", std::numeric_limits<float>::quiet_NaN(), 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
