#include "tolvek-sim/app/ChildLoad.h"

#include <optional>
#include <sstream>
#include <string>

#include "testhost/Host.h"
#include "testhost/loader/DynamicLibrary.h"
#include "tolvek-sim/platform/StopSignals.h"
#include "tolvek-sim/text/ShownLines.h"

namespace tolvek_sim {

testhost::LoadProbe childLoadProbe(const AppConsole& console) {
  testhost::LoadProbe probe;
  probe.trial = &testhost::Host::trialLoad;
#if defined(_WIN32)
  probe.program = testhost::executableFile();
#endif
  probe.unloadedStay = console.probeUnloadedStay;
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
