// The session's events as the pages get them: a JSON object of each, with its kind, its
// fields and the line the log shows of it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "tolvek-sim/events/SessionEvent.h"

namespace tolvek_sim {

/// {"kind":K,"text":T,...}: `event` with its kind ("line", "error", "notice", "box",
/// "bounce", "bounces", "output", "warning", "summary", "said"), `shown` (the line the log
/// shows of it, escaped as shown; empty for none) and its fields by name, each vector as
/// [x,y,z]. Each text is escaped as the log shows it, and cut to `mostTextBytes` between
/// characters, saying how many bytes are left out, so that the object stays within about ten times
/// that.
std::string eventJson(const SessionEvent& event, std::string_view shown, std::size_t mostTextBytes);

}  // namespace tolvek_sim
