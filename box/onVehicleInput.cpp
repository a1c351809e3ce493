#include <string>

#include "host/BallWrapper.h"
#include "tolvekPlugin/tolvekPlugin.h"

namespace {

/// The game runs 120 ticks a second and the ball's velocity is in world units per second,
/// so a box moving `speed` units per tick has a wall velocity of 120 times that.
constexpr float kWallVelocityPerSpeed = 120.0f;

/// Turns the axis back on every tick on which its offset lies outside [-distance, distance].
/// The offset is not clamped, so a box set down far outside its range shakes in place.
void reverseWhenPast(float offset, float distance, float& speed) {
  if (offset > distance || offset < -distance) speed *= -1;
}

}  // namespace

float& tolvekPlugin::speedOn(Axis axis) {
  switch (axis) {
    case Axis::X:
      return speedX;
    case Axis::Y:
      return speedY;
    case Axis::Z:
      break;
  }
  return speedZ;
}

float tolvekPlugin::distanceOn(Axis axis) const {
  switch (axis) {
    case Axis::X:
      return distanceX;
    case Axis::Y:
      return distanceY;
    case Axis::Z:
      break;
  }
  return distanceZ;
}

void tolvekPlugin::onVehicleInput(const std::string&) {
  if (!active || !game->IsInFreeplay()) {
    deactivate();
    return;
  }

  if (cvars->getCvar("tolvek_moving").getBoolValue()) {
    box.offset.x += speedX;
    box.offset.y += speedY;
    box.offset.z += speedZ;
    box.recompute();
    reverseWhenPast(box.offset.x, distanceX, speedX);
    reverseWhenPast(box.offset.y, distanceY, speedY);
    reverseWhenPast(box.offset.z, distanceZ, speedZ);
  }

  const BallWrapper ball = game->GetGameEventAsServer().GetGameBalls().Get(0);
  // Without a ball the tick ends here and the latch keeps its state.
  if (ball.IsNull()) return;
  const Vector location = ball.GetLocation();
  Vector velocity = ball.GetVelocity();

  // A ball that stays inside is bounced on every second tick: the latch is cleared on the
  // tick after a bounce whether or not the ball has left.
  if (!box.contains(location) || box.ballInside) {
    box.ballInside = false;
    return;
  }
  box.ballInside = true;
  const Axis axis = BoxShape::kFaceAxis[box.nearestFace(location)];
  int wallVelocity = 0;
  if (cvars->getCvar("tolvek_moving").getBoolValue() && distanceOn(axis) > 0) {
    // The wall velocity is a whole number, truncated toward zero. Speeds are whole numbers
    // (their settings are read as integers), so within the settings' limits nothing is lost.
    wallVelocity = static_cast<int>(speedOn(axis) * kWallVelocityPerSpeed);
  }
  // Reflect about the wall's own velocity, scaled by the bounciness, in single precision.
  const auto u = static_cast<float>(wallVelocity);
  float& along = component(velocity, axis);
  along = u - (along - u) * bounciness;
  ball.SetVelocity(velocity);
}
