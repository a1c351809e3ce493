// The wait for what another process holds: which stops end it, and that it ends.
#include "tolvek-sim/platform/BoundedWait.h"

#include <gtest/gtest.h>

#include <csignal>

#include "tolvek-sim/platform/StopSignals.h"

namespace tolvek::test {
namespace {

/// Stops recorded before a wait and during it, and the one that ends it, if any.
struct StopCase {
  const char* name;
  int before;  ///< recorded before the wait begins, or 0
  int during;  ///< recorded once it has begun, or 0
  int endedBy;
  friend void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }
};

class StopsAndWaits : public ::testing::TestWithParam<StopCase> {
 protected:
  ~StopsAndWaits() override { tolvek_sim::forgetStops(); }
};

TEST_P(StopsAndWaits, EndTheWaitOnlyWhenTheyComeDuringIt) {
  const StopCase& c = GetParam();
  if (c.before != 0) tolvek_sim::requestStop(c.before);
  tolvek_sim::BoundedWait wait(std::chrono::milliseconds(50), {});
  if (c.during != 0) tolvek_sim::requestStop(c.during);
  int pauses = 0;
  while (wait.pause()) ++pauses;
  EXPECT_EQ(wait.stoppedBy(), c.endedBy);
  EXPECT_EQ(pauses == 0, c.endedBy != 0) << "a stop ends the wait at once, and only a stop";
}

INSTANTIATE_TEST_SUITE_P(
    Stops, StopsAndWaits,
    ::testing::Values(StopCase{"NoneWaitsItsTimeOut", 0, 0, 0},
                      // The SIGTERM that ended a session does not cut short the save after it.
                      StopCase{"OneThatEndedTheSessionBefore", SIGTERM, 0, 0},
                      StopCase{"CtrlCDuringIt", 0, SIGINT, SIGINT},
                      StopCase{"SigtermDuringIt", 0, SIGTERM, SIGTERM},
                      StopCase{"SigtermAfterACtrlCBefore", SIGINT, SIGTERM, SIGTERM}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tolvek::test
