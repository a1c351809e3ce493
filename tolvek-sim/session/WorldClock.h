// The simulated world and its clock: 120 ticks a second, frames at their own rate, all recorded.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "testhost/Camera.h"
#include "testhost/Canvas.h"
#include "testhost/Host.h"
#include "testhost/Trace.h"
#include "tolvek-sim/output/WorldCsv.h"
#include "tolvek-sim/physics/BallPhysics.h"
#include "tolvek-sim/recording/ProjectedBounds.h"
#include "tolvek-sim/recording/Recording.h"
#include "tolvek-sim/session/BounceLog.h"
#include "tolvek-sim/session/BoxWatch.h"
#include "tolvek-sim/session/Frames.h"
#include "tolvek-sim/session/SessionLog.h"

namespace tolvek_sim {

/// The simulated world and its clock: 120 ticks a second, each running the game's event
/// for the plug-in and moving the ball, frames drawn at their own rate through the camera
/// onto the canvas, and the recording of it all. Tells the log of every velocity the
/// plug-in gives the ball and of the box's news (BoxWatch) after ticks and frames.
class WorldClock {
 public:
  /// The world of `host`, logging to `log`; both must outlive it.
  WorldClock(testhost::Host& host, SessionLog& log);

  /// Stamps the trace's records with the ticks completed, and records the canvas's calls.
  void setTrace(testhost::Trace* trace);

  /// Runs one tick: the plug-in's event while there is a car, the ball's physics, a frame
  /// when one is due, the recording and the world table.
  void tick();
  /// Runs `count` ticks, timing them, until a signal asks to stop (see StopSignals.h),
  /// showing their progress on `terminal` when that is not null, after the log written out
  /// by `logOut` when it is given (TickProgress). Returns the ticks run. A tick allocates
  /// nothing once the first frame has been drawn.
  std::int64_t runTicks(std::int64_t count, std::ostream* terminal,
                        const std::function<bool()>& logOut = {});
  /// Draws a frame of the current state, as the clock would.
  void drawFrame();

  /// Puts down a new ball, which starts a new path.
  void placeBall(const testhost::Body& ball);
  void removeBall();
  /// Draws `framesPerSecond` frames a second from now on.
  void setFramesPerSecond(double framesPerSecond) { frames_.setFramesPerSecond(framesPerSecond); }
  void setCamera(const testhost::Camera& camera) { frames_.setCamera(camera); }
  /// Writes a row of the world table after each tick to `csv`; null writes none.
  void setCsv(WorldCsv* csv) { csv_ = csv; }

  /// The last velocity the plug-in gave the ball.
  struct Bounce {
    std::int64_t tick;  ///< ticks completed when it was given
    Vector before;      ///< the ball's velocity before
    Vector after;       ///< the velocity given
  };
  /// The last bounce; nothing before the first.
  const std::optional<Bounce>& lastBounce() const { return lastBounce_; }

  BallPhysics& physics() { return physics_; }
  const BallPhysics& physics() const { return physics_; }
  const testhost::Camera& camera() const { return frames_.camera(); }
  testhost::Canvas& canvas() { return frames_.canvas(); }
  const testhost::Canvas& canvas() const { return frames_.canvas(); }
  /// The box as the host sees it, for the news.
  BoxWatch& box() { return box_; }
  /// The points the latest frame projected: the box's corners, as the plug-in drew them.
  const PointBounds& projected() const { return frames_.projection().latest(); }
  const Recording& recording() const { return recording_; }
  std::int64_t ticks() const { return tick_; }
  std::int64_t frames() const { return frames_.count(); }
  /// The velocities the plug-in gave the ball that changed it.
  std::int64_t bounces() const { return bounces_; }
  /// Wall-clock time spent running ticks, in seconds.
  double tickSeconds() const { return tickSeconds_; }

 private:
  /// Logs a velocity the plug-in gave the ball, counting it as a bounce when it changed.
  void onBallVelocitySet(Vector before, Vector after);
  /// Tells the box's news after the bounces held.
  void tellNews(const BoxNews& news);

  testhost::Host& host_;
  SessionLog& log_;
  BounceLog bounceLog_;
  testhost::Trace* trace_ = nullptr;
  /// The game function run on every tick, made a text once: its hooks take a std::string.
  const std::string vehicleInputEvent_;
  BallPhysics physics_;
  Frames frames_;
  BoxWatch box_;
  Recording recording_;
  WorldCsv* csv_ = nullptr;
  std::optional<Bounce> lastBounce_;
  std::int64_t tick_ = 0;
  std::int64_t bounces_ = 0;
  double tickSeconds_ = 0;
};

}  // namespace tolvek_sim
