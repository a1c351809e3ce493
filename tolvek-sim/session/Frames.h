// The frames of the simulated world: due at their own rate, drawn through the camera on the canvas.
#pragma once

#include <cstdint>

#include "testhost/Camera.h"
#include "testhost/Canvas.h"
#include "testhost/Game.h"
#include "tolvek-sim/physics/BallPhysics.h"
#include "tolvek-sim/recording/ProjectedBounds.h"

namespace tolvek_sim {

/// The frames of the simulated world: due at their own rate as the ticks run, drawn by the
/// game through the camera onto the canvas, the camera noting where each drew the box.
class Frames {
 public:
  Frames();
  Frames(const Frames&) = delete;
  Frames& operator=(const Frames&) = delete;

  /// One tick more has run: true when a frame is due now.
  bool dueAfterTick();
  /// Frames are due `framesPerSecond` a second from now on.
  void setFramesPerSecond(double framesPerSecond);

  /// Draws a frame with `tick` ticks completed: the canvas cleared, what `game` draws on it.
  void draw(std::int64_t tick, testhost::Game& game);

  void setCamera(const testhost::Camera& camera) { camera_ = camera; }
  const testhost::Camera& camera() const { return camera_; }
  /// The camera, noting where each frame drew the box.
  const ProjectedBounds& projection() const { return projection_; }
  testhost::Canvas& canvas() { return canvas_; }
  const testhost::Canvas& canvas() const { return canvas_; }
  /// The frames drawn.
  std::int64_t count() const { return count_; }

 private:
  double framesPerSecond_ = BallPhysics::kTicksPerSecond;
  double due_ = 0;  ///< frames due, in frames; one is drawn whenever it reaches 1
  testhost::Camera camera_;
  ProjectedBounds projection_;
  testhost::Canvas canvas_;
  std::int64_t count_ = 0;
};

}  // namespace tolvek_sim
