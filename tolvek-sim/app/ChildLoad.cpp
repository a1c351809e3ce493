// The child's load set up for tolvek-sim: its stops, and the run's own load watched step by step.
#include "tolvek-sim/app/ChildLoad.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "testhost/Host.h"
#include "testhost/loader/DynamicLibrary.h"
#include "tolvek-sim/lines/OutputQueue.h"
#include "tolvek-sim/platform/StopSignals.h"
#include "tolvek-sim/platform/StopsEndAtOnce.h"
#include "tolvek-sim/text/ShownLines.h"

namespace tolvek_sim {

namespace {

/// "SIGINT", "SIGINT and SIGTERM", "SIGINT, SIGTERM and SIGHUP".
std::string listed(const std::vector<const char*>& names) {
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += i + 1 == names.size() ? " and " : ", ";
    text += names[i];
  }
  return text;
}

/// What the watch of the run's own use of the library keeps between its steps.
struct Watched {
  std::optional<StopsEndAtOnce> atOnce;
  std::vector<const char*> changed;  ///< the signals whose handling the library changed
};

/// Notes in `watched` the signals whose handling was set again.
void restore(Watched& watched) {
  for (const char* name : restoreStopHandlers()) {
    if (std::find(watched.changed.begin(), watched.changed.end(), name) == watched.changed.end()) {
      watched.changed.push_back(name);
    }
  }
}

/// The run's own use of `library` at step `use`: standard output written out and a stop
/// ending the process at once while the plug-in's code runs, the signals' handling set back
/// after it, which `console` warns of.
void watchLoad(Watched& watched, const AppConsole& console, const std::filesystem::path& library,
               testhost::LibraryUse use) {
  using Use = testhost::LibraryUse;
  switch (use) {
    case Use::Loading:
    case Use::Unloading: {
      console.out.flush();
      // Standard output's writer has written what its queue holds, as far as it can.
      if (OutputQueue* queue = OutputQueue::of(console.out)) queue->drain(kStandardOutputPatience);
      const std::string stage = use == Use::Loading ? "loading" : "unloading";
      watched.atOnce.reset();
      watched.atOnce.emplace(
          [&](const char* stop) {
            std::ostringstream line;
            writeLine(line, "tolvek-sim: the plug-in \"" + library.string() + "\" did not finish " +
                                stage + "; stopped by " + stop);
            return line.str();
          },
          kStatusUsage);
      break;
    }
    case Use::Opened:
      // Set again at once, so that a stop can end an onLoad that hangs.
      restore(watched);
      break;
    case Use::Loaded:
      restore(watched);
      watched.atOnce.reset();
      if (!watched.changed.empty()) {
        writeLine(console.err, "tolvek-sim: warning: the plug-in \"" + library.string() +
                                   "\" changed the handling of " + listed(watched.changed) +
                                   "; tolvek-sim set it back");
        watched.changed.clear();
      }
      break;
    case Use::Unloaded:
      watched.atOnce.reset();
      break;
  }
}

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
    watchLoad(*watched, console, library, use);
  };
  return probe;
}

}  // namespace tolvek_sim
