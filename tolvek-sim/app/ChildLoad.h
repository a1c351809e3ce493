#pragma once

#include "testhost/loader/LoadProbe.h"

namespace tolvek_sim {

/// How tolvek-sim loads a plug-in first in a child process: within 10 s, the wait ended by a
/// stop (Ctrl-C, SIGTERM, SIGHUP) as a handler of StopSignals records it; a crash of the
/// run's own load after it ends the run as a refusal would, with status 2 and its line. On Windows
/// the child is tolvek-sim beside the running program, started with testhost::kProbeOption: the
/// program itself, or the one built beside the tests that run sessions in their own process.
testhost::LoadProbe childLoadProbe();

}  // namespace tolvek_sim
