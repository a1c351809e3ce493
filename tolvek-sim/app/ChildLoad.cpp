/*
 * Fills in the probe for a trial load in a child process, tying it to the stop signals this
 * program records.
 */
#include "tolvek-sim/app/ChildLoad.h"

#include <string>

#include "testhost/Host.h"
#include "testhost/loader/DynamicLibrary.h"
#include "tolvek-sim/platform/StopSignals.h"

namespace tolvek_sim {

testhost::LoadProbe childLoadProbe() {
  testhost::LoadProbe probe;
  probe.trial = &testhost::Host::trialLoad;
#if defined(_WIN32)
  probe.program = testhost::executableDirectory() / "tolvek-sim.exe";
#endif
  probe.stopped = []() -> std::optional<std::string> {
    const int signal = pendingStop();
    // Zero means no stop is pending; any other value is returned as the signal's name.
    if (signal == 0) return std::nullopt;
    return stopName(signal);
  };
  probe.stopWakeup = stopWakeup();
  return probe;
}

}  // namespace tolvek_sim
