// The one renderer of the session's events as the log's lines: what the terminal, the log
// file and the pages' log show of each, byte for byte as the log has always told it.
#pragma once

#include <ostream>
#include <string>

#include "host/Vector.h"
#include "tolvek-sim/events/SessionEvent.h"

namespace tolvek_sim {

/// Writes the line the log shows of `event` to `out`, without its end, with the text it
/// holds escaped as one line (support::escapedControls); false, writing nothing, for an event
/// the log shows no line of (a script's line run). Allocates nothing for a Bounce or a
/// BounceRun.
bool writeEventText(std::ostream& out, const SessionEvent& event);
/// The line writeEventText writes; empty for an event the log shows none of.
std::string eventText(const SessionEvent& event);

/// "from (-500, -500, 17) to (500, 500, 1017), centre (0, 0, 517)": where a box with the
/// corners `from` and `to` stands.
std::string placeText(const Vector& from, const Vector& to);

}  // namespace tolvek_sim
