// Frames timed by the ticks at their own rate and drawn through the default camera, or one set.
#include "tolvek-sim/session/Frames.h"

#include <string>

namespace tolvek_sim {

namespace {

/// A camera that sees a 1000-unit box standing on a car at the origin whole.
testhost::Camera defaultCamera() {
  std::string error;
  return *testhost::Camera::make({-2600, -1900, 1500}, {0, 0, 450}, 90, error);
}

}  // namespace

Frames::Frames()
    : camera_(defaultCamera()), projection_(camera_), canvas_({1280, 720}, projection_) {}

bool Frames::dueAfterTick() {
  due_ += framesPerSecond_ / BallPhysics::kTicksPerSecond;
  if (due_ < 1) return false;
  due_ -= 1;
  return true;
}

void Frames::setFramesPerSecond(double framesPerSecond) {
  framesPerSecond_ = framesPerSecond;
  due_ = 0;
}

void Frames::draw(std::int64_t tick, testhost::Game& game) {
  canvas_.clear();
  projection_.startFrame(tick);
  game.drawFrame(canvas_);
  ++count_;
}

}  // namespace tolvek_sim
