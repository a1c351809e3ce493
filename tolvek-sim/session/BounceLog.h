// The velocities the plug-in gives the ball, told as Bounce and BounceRun events.
#pragma once

#include <cstdint>

#include "host/Vector.h"
#include "tolvek-sim/events/SessionEvent.h"
#include "tolvek-sim/physics/VelocityChange.h"
#include "tolvek-sim/session/SessionLog.h"

namespace tolvek_sim {

/// The velocities the plug-in gives the ball, told in the log an event each as they come,
/// except that a run of bounces off one face that each keep the ball's speed within
/// kSmallChange is told by its first and, when it ends, one BounceRun for all the rest: a ball
/// resting on the box is bounced every second tick, and sinks into it slowly, since the box only
/// sets velocities and gravity wins a little each time. Allocates nothing.
class BounceLog {
 public:
  /// Less than this change of the ball's speed, in units/s, makes a bounce small.
  static constexpr float kSmallChange = 1;

  /// Tells `log`, which must outlive it.
  explicit BounceLog(SessionLog& log) : log_(log) {}

  /// The plug-in gave the ball `after` in tick `tick`, where it had `before`, a change
  /// `change`; `restingSpeed` is the speed below which a ball rests (gravity's pull over a
  /// few ticks).
  void velocitySet(std::int64_t tick, const Vector& before, const Vector& after,
                   const VelocityChange& change, float restingSpeed);
  /// Ends the run being held, telling it: before any other line is logged, and when the
  /// ticks stop.
  void flush();

 private:
  SessionLog& log_;
  Bounce last_{};               ///< the last bounce told or held
  std::int64_t firstHeld_ = 0;  ///< the tick of the first bounce held
  std::int64_t held_ = 0;       ///< the bounces of the run held, after the one told
  bool inRun_ = false;          ///< the last bounce was small: a run may go on from it
  bool resting_ = false;        ///< the last bounce held left the ball slower than it rests
  bool explained_ = false;      ///< why a resting ball sinks was told
};

}  // namespace tolvek_sim
