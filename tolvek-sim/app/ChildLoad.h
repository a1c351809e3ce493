// How tolvek-sim loads a plug-in first in a child process, and ends at once on a stop meanwhile.
#pragma once

#include "testhost/loader/LoadProbe.h"
#include "tolvek-sim/app/App.h"

namespace tolvek_sim {

/// How tolvek-sim loads a plug-in first in a child process: within 10 s, the wait ended by a
/// stop (Ctrl-C, SIGTERM, SIGHUP) as a handler of StopSignals records it, the child staying
/// `console.probeUnloadedStay` after the unload; a crash of the run's own load after it ends
/// the run as a refusal would, with status 2 and its line. While the run's own load (the
/// system's loader with the library's initialisers, getPlugin, onLoad) or its unload
/// (onUnload, the plug-in's deletion, the library's finalisers) runs, SIGTERM, SIGHUP or a
/// second Ctrl-C end the process at once, with status 2 and "tolvek-sim: the plug-in "x.so"
/// did not finish loading; stopped by SIGTERM" on standard error (StopsEndAtOnce); the log and
/// the trace were written out as each began, and what the plug-in itself logged or recorded
/// since is lost, which no handler of a signal can write safely. After that load the stop
/// handlers are set again, and if the library changed them a warning on `console.err` says so.
/// On Windows the child is the running program itself, started with testhost::kProbeOption:
/// tolvek-sim, or the test program that runs sessions in its own process.
testhost::LoadProbe childLoadProbe(const AppConsole& console);

}  // namespace tolvek_sim
