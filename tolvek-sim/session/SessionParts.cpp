// The parts of a session made and tied together: the host's errors go to the log, the
// trace to every part that records.
#include "tolvek-sim/session/SessionParts.h"

#include "tolvek-sim/physics/BallPhysics.h"

namespace tolvek_sim {

SessionParts::SessionParts(std::ostream& log)
    : host_([this](const std::string& message) { log_.error(message); },
            [this](const std::string& message) { log_.notice(message); }),
      log_(log),
      stepper_(host_, log_),
      outputs_(host_, stepper_, log_) {}

SessionParts::~SessionParts() { host_.unload(); }

void SessionParts::setTrace(testhost::Trace* trace) {
  trace_ = trace;
  host_.setTrace(trace);
  log_.setTrace(trace);
  stepper_.setTrace(trace);
}

bool SessionParts::load(const std::filesystem::path& library, std::ostream* early) {
  log_.setEarlyErrors(early);
  const bool loaded = host_.load(library, [this](testhost::Trace::Record& record) {
    const BallPhysics& physics = stepper_.physics();
    record.field("world", worldShapeName(physics.shape))
        .field("gravity", physics.gravity)
        .field("restitution", physics.restitution)
        .field("friction", physics.friction)
        .field("drag", physics.drag)
        .field("maxSpeed", physics.maxSpeed)
        .field("ballRadius", physics.ballRadius);
  });
  log_.setEarlyErrors(nullptr);
  return loaded;
}

}  // namespace tolvek_sim
