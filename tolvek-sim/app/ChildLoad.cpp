#include "tolvek-sim/app/ChildLoad.h"

#include <sstream>
#include <string>

#include "testhost/Host.h"
#include "testhost/loader/DynamicLibrary.h"
#include "tolvek-sim/app/App.h"
#include "tolvek-sim/platform/StopSignals.h"
#include "tolvek-sim/text/ShownLines.h"

namespace tolvek_sim {

testhost::LoadProbe childLoadProbe() {
  testhost::LoadProbe probe;
  probe.trial = &testhost::Host::trialLoad;
#if defined(_WIN32)
  probe.program = testhost::executableDirectory() / "tolvek-sim.exe";
#endif
  probe.stopped = []() -> std::optional<std::string> {
    const int signal = pendingStop();
    if (signal == 0) return std::nullopt;
    return stopName(signal);
  };
  probe.stopWakeup = stopWakeup();
  // The line that a refusal of the load would have on standard error, and its status.
  probe.crashLine = [](const std::string& refusal) {
    std::ostringstream line;
    writeLine(line, "tolvek-sim: " + refusal);
    return line.str();
  };
  probe.crashStatus = kStatusUsage;
  return probe;
}

}  // namespace tolvek_sim
