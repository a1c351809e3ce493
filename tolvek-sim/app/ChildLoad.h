#pragma once

#include "testhost/loader/LoadProbe.h"
#include "tolvek-sim/app/App.h"

namespace tolvek_sim {

/// How tolvek-sim loads a plug-in first in a child process: within 10 s, the wait ended by a
/// stop (Ctrl-C, SIGTERM, SIGHUP) as a handler of StopSignals records it, the child staying
/// `console.probeUnloadedStay` after the unload; a crash of the run's own load after it ends
/// the run as a refusal would, with status 2 and its line. On Windows the child is the running
/// program itself, started with testhost::kProbeOption: tolvek-sim, or the test program that
/// runs sessions in its own process.
testhost::LoadProbe childLoadProbe(const AppConsole& console);

}  // namespace tolvek_sim
