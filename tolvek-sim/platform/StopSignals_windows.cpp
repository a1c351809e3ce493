// The stop signals' handlers on Windows, whose C runtime has SIGINT and SIGTERM alone and
// no wakeup pipe.
#include "tolvek-sim/platform/StopSignals.h"

#include <atomic>
#include <csignal>
#include <thread>
#include <utility>

#include "tolvek-sim/platform/StopsEndAtOnce.h"

namespace tolvek_sim {

namespace {

/// The handler of the stop signals.
extern "C" void onStopSignal(int signal) {
  endAtOnceIfAsked(signal);
  requestStop(signal);
}

/// Whether installStopHandlers has run: before, there are no handlers to set again.
std::atomic<bool> installed{false};

}  // namespace

void wakeForStop(int signal) { requestStop(signal); }

const char* stopName(int signal) {
  switch (signal) {
    case SIGINT:
      return "Ctrl-C";
    case SIGTERM:
      return "SIGTERM";
    default:
      return "a signal";
  }
}

int stopWakeup() { return -1; }

void drainStopWakeup() {}

bool waitForInputOrStop(int) { return true; }

bool sleepUnlessWoken(std::chrono::milliseconds pause) {
  std::this_thread::sleep_for(pause);
  return false;
}

void installStopHandlers() {
  std::signal(SIGINT, onStopSignal);
  std::signal(SIGTERM, onStopSignal);
  installed = true;
}

std::vector<const char*> restoreStopHandlers() {
  std::vector<const char*> changed;
  if (!installed) return changed;
  for (const auto& [signal, name] : {std::pair{SIGINT, "SIGINT"}, std::pair{SIGTERM, "SIGTERM"}}) {
    // The C runtime sets a signal's handler back to the default before it calls it: the
    // default is what a Ctrl-C handled leaves, not a change.
    const auto previous = std::signal(signal, onStopSignal);
    if (previous != onStopSignal && previous != SIG_DFL) changed.push_back(name);
  }
  return changed;
}

}  // namespace tolvek_sim
