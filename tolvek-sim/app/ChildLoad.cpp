#include "tolvek-sim/app/ChildLoad.h"

#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "testhost/Host.h"
#include "testhost/loader/DynamicLibrary.h"
#include "tolvek-sim/platform/StopSignals.h"
#include "tolvek-sim/platform/StopsEndAtOnce.h"
#include "tolvek-sim/text/ShownLines.h"

namespace tolvek_sim {

namespace {

/// What the watch of the run's own use of the library keeps between its steps.
struct Watched {
  std::optional<StopsEndAtOnce> atOnce;
};

}  // namespace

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
  probe.watch = [watched = std::make_shared<Watched>(), &console](
                    const std::filesystem::path& library, testhost::LibraryUse use) {
    using Use = testhost::LibraryUse;
    switch (use) {
      case Use::Loading:
      case Use::Unloading: {
        console.out.flush();
        const std::string stage = use == Use::Loading ? "loading" : "unloading";
        watched->atOnce.reset();
        watched->atOnce.emplace(
            [&](const char* stop) {
              std::ostringstream line;
              writeLine(line, "tolvek-sim: the plug-in \"" + library.string() +
                                  "\" did not finish " + stage + "; stopped by " + stop);
              return line.str();
            },
            kStatusUsage);
        break;
      }
      case Use::Opened:
        break;
      case Use::Loaded:
        watched->atOnce.reset();
        break;
      case Use::Unloaded:
        watched->atOnce.reset();
        break;
    }
  };
  return probe;
}

}  // namespace tolvek_sim
