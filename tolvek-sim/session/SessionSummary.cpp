// The summary line a session ends with: what it ran, and how fast.
#include "tolvek-sim/session/SessionSummary.h"

#include <cmath>

#include "tolvek-sim/events/EventText.h"

namespace tolvek_sim {

std::string sessionSummary(const SessionParts& session, bool timing) {
  Summary summary{session.ticks(), session.frames(), session.bounces(),
                  session.goals(), session.errors(), std::nullopt};
  const double seconds = session.stepper().tickSeconds();
  if (timing && summary.ticks > 0 && seconds > 0) {
    summary.ticksPerSecond = std::llround(static_cast<double>(summary.ticks) / seconds);
  }
  return eventText(summary);
}

}  // namespace tolvek_sim
