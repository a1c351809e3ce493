// The summary line a session ends with.
#pragma once

#include <string>

#include "tolvek-sim/session/SessionParts.h"

namespace tolvek_sim {

/// The summary line of `session`: ticks run, frames drawn, bounces, errors and, with
/// `timing`, ticks per second (left out so that logs of the same script are the same).
std::string sessionSummary(const SessionParts& session, bool timing);

}  // namespace tolvek_sim
