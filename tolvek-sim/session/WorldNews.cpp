// Tells the log the bounces and the box's news as the world runs.
#include "tolvek-sim/session/WorldNews.h"

#include "tolvek-sim/physics/VelocityChange.h"

namespace tolvek_sim {

WorldNews::WorldNews(testhost::Host& host, const ProjectedBounds& projected, SessionLog& log)
    : log_(log), bounceLog_(log), box_(host.game(), host.world(), projected) {}

// Only a velocity that changed counts as a bounce.
bool WorldNews::velocitySet(std::int64_t tick, Vector before, Vector after, float restingSpeed) {
  const VelocityChange change = velocityChange(before, after);
  if (change.changed) {
    ++bounces_;
    lastBounce_ = Bounce{tick, before, after};
  }
  bounceLog_.velocitySet(tick, before, after, change, restingSpeed);
  return change.changed;
}

// The bounces held are told before the box's news that follows them.
void WorldNews::afterFrame(std::int64_t tick) {
  if (const std::optional<BoxNews> news = box_.afterFrame(tick)) {
    bounceLog_.flush();
    log_.tell(*news);
  }
}

void WorldNews::afterTick(std::int64_t tick) {
  if (const std::optional<BoxNews> news = box_.afterTick(tick)) {
    bounceLog_.flush();
    log_.tell(*news);
  }
}

}  // namespace tolvek_sim
