// The world stepper: the simulated world and its ticks, each one the plug-in's event, the
// ball's physics and a frame when one is due.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "testhost/Camera.h"
#include "testhost/Canvas.h"
#include "testhost/Host.h"
#include "testhost/Trace.h"
#include "tolvek-sim/output/WorldCsv.h"
#include "tolvek-sim/physics/BallPhysics.h"
#include "tolvek-sim/recording/ProjectedBounds.h"
#include "tolvek-sim/recording/Recording.h"
#include "tolvek-sim/session/BoxWatch.h"
#include "tolvek-sim/session/Frames.h"
#include "tolvek-sim/session/SessionLog.h"
#include "tolvek-sim/session/WorldNews.h"
#include "tolvek-sim/session/WorldRecorder.h"

namespace tolvek_sim {

/// Steps the simulated world, 120 ticks a second: each runs the game's event for the
/// plug-in and moves the ball, frames being drawn at their own rate through the camera onto
/// the canvas. What each tick did goes to the recorder (the recording and the world's table)
/// and to the news (the bounces and the box's news for the log). Runs on the session's
/// thread alone.
class WorldStepper {
 public:
  /// The world of `host`, logging to `log`; both must outlive it.
  WorldStepper(testhost::Host& host, SessionLog& log);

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
  /// Draws a frame of the current state, as the ticks would.
  void drawFrame();

  /// Puts down a new ball spinning at `spin` (rad/s), which starts a new path.
  void placeBall(const testhost::Body& ball, const Vector& spin = {});
  void removeBall();
  /// Draws `framesPerSecond` frames a second from now on.
  void setFramesPerSecond(double framesPerSecond) { frames_.setFramesPerSecond(framesPerSecond); }
  void setCamera(const testhost::Camera& camera) { frames_.setCamera(camera); }
  /// Writes a row of the world table after each tick to `csv`; null writes none.
  void setCsv(WorldCsv* csv) { recorder_.setCsv(csv); }

  /// The last bounce; nothing before the first.
  const std::optional<WorldNews::Bounce>& lastBounce() const { return news_.lastBounce(); }

  BallPhysics& physics() { return physics_; }
  const BallPhysics& physics() const { return physics_; }
  const testhost::Camera& camera() const { return frames_.camera(); }
  testhost::Canvas& canvas() { return frames_.canvas(); }
  const testhost::Canvas& canvas() const { return frames_.canvas(); }
  /// The box as the host sees it, for the news.
  BoxWatch& box() { return news_.box(); }
  /// The points the latest frame projected: the box's corners, as the plug-in drew them.
  const PointBounds& projected() const { return frames_.projection().latest(); }
  const Recording& recording() const { return recorder_.recording(); }
  /// The spin and net of the world's first ball; a still one when there is none.
  BallState ballState() const { return states_.empty() ? BallState{} : states_.front(); }
  std::int64_t ticks() const { return tick_; }
  std::int64_t frames() const { return frames_.count(); }
  /// The velocities the plug-in gave the ball that changed it.
  std::int64_t bounces() const { return news_.bounces(); }
  /// The goals the first ball scored, each told once a visit to a net.
  std::int64_t goals() const { return goals_; }
  /// Wall-clock time spent running ticks, in seconds.
  double tickSeconds() const { return tickSeconds_; }

 private:
  /// Counts, records and tells a goal the first ball scored in `net` this tick.
  void scored(Net net);
  /// Tells the news of a velocity the plug-in gave the ball, recording it when it changed.
  void onBallVelocitySet(Vector before, Vector after);

  testhost::Host& host_;
  SessionLog& log_;
  testhost::Trace* trace_ = nullptr;
  /// The game function run on every tick, made a text once: its hooks take a std::string.
  const std::string vehicleInputEvent_;
  BallPhysics physics_;
  /// What is kept of each ball of the world beside its Body, by the ball's place.
  std::vector<BallState> states_;
  Frames frames_;
  WorldRecorder recorder_;
  WorldNews news_;  ///< after frames_: it watches where frames draw the box
  std::int64_t tick_ = 0;
  std::int64_t goals_ = 0;
  double tickSeconds_ = 0;
};

}  // namespace tolvek_sim
