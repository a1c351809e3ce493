// What a LockedFile does alike on every system: it reads the file it locked, and tells why a
// wait for the lock ended without it.
#include "tolvek-sim/platform/LockedFile.h"

#include <utility>

#include "tolvek-sim/platform/ReadTextFile.h"
#include "tolvek-sim/platform/StopSignals.h"

namespace tolvek_sim {

Failure LockedFile::lockFailureOf(const BoundedWait& wait) {
  if (wait.stoppedBy() != 0) {
    return {std::string("the wait for its lock was stopped by ") + stopName(wait.stoppedBy())};
  }
  const auto time = wait.limit().count();
  return {"another run held its lock for " +
          (time % 1000 == 0 ? std::to_string(time / 1000) + " s" : std::to_string(time) + " ms")};
}

void LockedFile::read(int descriptor) {
  Expected<std::string> text = readOpenTextFile(descriptor);
  if (text) {
    text_ = std::move(*text);
  } else {
    readFailure_ = text.failure();
  }
}

}  // namespace tolvek_sim
