// The plug-in's tick: the box moved and turned back at its range, the ball bounced off its faces.
#include <cmath>
#include <string>

#include "box/WallVelocity.h"
#include "host/BallWrapper.h"
#include "tolvekPlugin/tolvekPlugin.h"

namespace {

/// Turns the axis back once its offset lies past [-distance, distance] and the speed would
/// carry it further out. The offset is not clamped: a box left outside its range by a
/// change of distance or speed travels back into it.
void reverseWhenPast(float offset, float distance, float& speed) {
  // Inside its range, where the box is on nearly every tick, one comparison settles it.
  if (std::fabs(offset) <= distance) return;
  if ((offset > distance && speed > 0) || (offset < -distance && speed < 0)) speed *= -1;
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

  // A ball that stays inside is looked at on every second tick: the latch is set whenever
  // it is looked at, and cleared on the next tick whether or not the ball has left.
  if (box.ballInside || !box.contains(location)) {
    box.ballInside = false;
    return;
  }
  box.ballInside = true;
  const int face = box.nearestFace(location);
  const Axis axis = BoxShape::kFaceAxis[face];
  std::int32_t wall = 0;
  if (cvars->getCvar("tolvek_moving").getBoolValue() && distanceOn(axis) > 0) {
    wall = wallVelocity(speedOn(axis));
  }
  const auto u = static_cast<float>(wall);
  float& along = component(velocity, axis);
  // Only a ball moving into the face, as the wall sees it, is thrown back: one already on
  // its way out through it, or keeping pace with it, is left to leave.
  const bool movingIn = BoxShape::kFaceSign[face] * (along - u) < 0;
  if (!movingIn) return;
  // Reflect about the wall's own velocity, scaled by the bounciness, in single precision.
  along = u - (along - u) * bounciness;
  ball.SetVelocity(velocity);
}
