// The summary line a session ends with: what it ran, and how fast.
#include "tolvek-sim/session/SessionSummary.h"

#include <cmath>

#include "tolvek-sim/session/TickText.h"
#include "tolvek-sim/text/Text.h"

namespace tolvek_sim {

std::string sessionSummary(const SessionParts& session, bool timing) {
  const std::int64_t ticks = session.ticks();
  std::string text = "summary: " + counted(ticks, "tick") + " (" + secondsText(ticks) + "), " +
                     counted(session.frames(), "frame") + ", " +
                     counted(session.bounces(), "bounce") + ", " +
                     counted(session.errors(), "error");
  const double seconds = session.stepper().tickSeconds();
  if (timing && ticks > 0 && seconds > 0) {
    text += ", " + std::to_string(std::llround(static_cast<double>(ticks) / seconds)) + " ticks/s";
  }
  return text;
}

}  // namespace tolvek_sim
