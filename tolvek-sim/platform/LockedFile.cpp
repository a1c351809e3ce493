// What a LockedFile says of a wait for its lock that ended without it, on every system.
#include "tolvek-sim/platform/LockedFile.h"

#include "tolvek-sim/platform/StopSignals.h"

namespace tolvek_sim {

std::string LockedFile::lockFailureOf(const BoundedWait& wait) {
  if (wait.stoppedBy() != 0) {
    return std::string("the wait for its lock was stopped by ") + stopName(wait.stoppedBy());
  }
  const auto time = wait.limit().count();
  return "another run held its lock for " +
         (time % 1000 == 0 ? std::to_string(time / 1000) + " s" : std::to_string(time) + " ms");
}

}  // namespace tolvek_sim
