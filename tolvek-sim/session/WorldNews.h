// What the session's log is told of the world as it runs: the bounces and the box's news.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "testhost/Host.h"
#include "tolvek-sim/recording/ProjectedBounds.h"
#include "tolvek-sim/session/BounceLog.h"
#include "tolvek-sim/session/BoxWatch.h"
#include "tolvek-sim/session/SessionLog.h"

namespace tolvek_sim {

/// Tells the log of every velocity the plug-in gives the ball (BounceLog, which holds a run
/// of bounces back) and of the box's news (BoxWatch) after ticks and frames, the bounces held
/// being told first. Counts the bounces and keeps the last. The world stepper calls it on
/// the session's thread as its ticks run.
class WorldNews {
 public:
  /// News of the box of `host`, as `projected` saw it drawn, told to `log`; all must outlive
  /// it.
  WorldNews(testhost::Host& host, const ProjectedBounds& projected, SessionLog& log);

  /// The last velocity the plug-in gave the ball.
  struct Bounce {
    std::int64_t tick;  ///< ticks completed when it was given
    Vector before;      ///< the ball's velocity before
    Vector after;       ///< the velocity given
  };

  /// The plug-in gave the ball `after` for `before` with `tick` ticks completed, a ball
  /// bounced no faster than `restingSpeed` resting; true when it changed the velocity, which
  /// counts as a bounce.
  bool velocitySet(std::int64_t tick, Vector before, Vector after, float restingSpeed);
  /// Tells the box's news after a frame drawn with `tick` ticks completed, if it has any.
  void afterFrame(std::int64_t tick);
  /// Tells the box's news after tick `tick`, if it has any.
  void afterTick(std::int64_t tick);
  /// Tells the bounces held back, as a run of ticks ends.
  void flush() { bounceLog_.flush(); }

  /// The box as the host sees it, for the news.
  BoxWatch& box() { return box_; }
  /// The last bounce; nothing before the first.
  const std::optional<Bounce>& lastBounce() const { return lastBounce_; }
  /// The velocities the plug-in gave the ball that changed it.
  std::int64_t bounces() const { return bounces_; }

 private:
  SessionLog& log_;
  BounceLog bounceLog_;
  BoxWatch box_;
  std::optional<Bounce> lastBounce_;
  std::int64_t bounces_ = 0;
};

}  // namespace tolvek_sim
