// The ball moved for one tick in single precision, in a fixed order, kept within the room's bounds.
#include "tolvek-sim/physics/BallPhysics.h"

#include <cmath>

#include "tolvek-sim/physics/ArenaShape.h"
#include "tolvek-sim/physics/WorldSettings.h"

namespace tolvek_sim {

namespace {

constexpr float kTick = 1.0f / BallPhysics::kTicksPerSecond;

/// `at` moved onto the nearer bound when it lies outside [low, high].
float within(float at, float low, float high) { return at < low ? low : at > high ? high : at; }

/// How a coordinate of the ball's centre met its bounds.
enum class Meeting {
  None,     ///< it lies between them
  Rests,    ///< it came to rest on a bound, or was put beyond one and brought back
  Bounces,  ///< it came back off a bound
};

/// Keeps one coordinate of the ball's centre between `low` and `high`. A ball that has
/// moved past a bound comes back by the part of its step beyond it, times `restitution`,
/// with its velocity along the axis turned round and scaled alike; one whose rebound would
/// be slower than `restingSpeed` stays on the bound instead, at rest along the axis. A
/// rebound longer than the room, or a ball put outside it, ends on the surface.
Meeting keepBetween(float& at, float& velocity, float low, float high, float restitution,
                    float restingSpeed) {
  float bound;
  if (at < low && velocity < 0) {
    bound = low;
  } else if (at > high && velocity > 0) {
    bound = high;
  } else {
    const bool beyond = at < low || at > high;
    at = within(at, low, high);
    return beyond ? Meeting::Rests : Meeting::None;
  }
  velocity = -velocity * restitution;
  if (std::fabs(velocity) < restingSpeed) {
    velocity = 0;
    at = bound;
    return Meeting::Rests;
  }
  at = within(bound + (bound - at) * restitution, low, high);
  return Meeting::Bounces;
}

/// Adds `surface` to what the report says the ball met.
void tell(StepReport& report, Meeting meeting, std::uint8_t surface) {
  if (meeting != Meeting::None) report.touched |= surface;
  if (meeting == Meeting::Bounces) report.bounced |= surface;
}

}  // namespace

const char* worldShapeName(WorldShape shape) {
  switch (shape) {
    case WorldShape::Room:
      return "room";
    case WorldShape::Arena:
      return "arena";
    case WorldShape::Open:
      return "open";
  }
  return "";
}

float worldBallRadius(WorldShape shape) {
  return shape == WorldShape::Room ? BallPhysics::kRoomBallRadius : arena::kBallRadius;
}

BallPhysics::BallPhysics()
    : gravity(0), restitution(0), drag(0), maxSpeed(0), ballRadius(0), friction(0) {
  for (const WorldSetting& setting : worldSettings()) {
    if (setting.field) this->*setting.field = setting.defaultValue;
  }
}

StepReport BallPhysics::step(testhost::Body& ball, BallState& state) const {
  if (shape == WorldShape::Room) return stepRoom(ball);
  return stepGame(ball, state);
}

std::uint8_t BallPhysics::step(testhost::Body& ball) const {
  BallState unkept;
  return step(ball, unkept).bounced;
}

StepReport BallPhysics::stepRoom(testhost::Body& ball) const {
  Vector& v = ball.velocity;
  Vector& p = ball.location;
  v.z -= gravity * kTick;
  const float kept = 1.0f - drag * kTick;
  v.x *= kept;
  v.y *= kept;
  v.z *= kept;
  // In double precision, so that no square overflows; sqrt is correctly rounded everywhere.
  const double speed = std::sqrt(static_cast<double>(v.x) * v.x + static_cast<double>(v.y) * v.y +
                                 static_cast<double>(v.z) * v.z);
  if (speed > maxSpeed) {
    const auto scale = static_cast<float>(maxSpeed / speed);
    v.x *= scale;
    v.y *= scale;
    v.z *= scale;
  }
  p.x += v.x * kTick;
  p.y += v.y * kTick;
  p.z += v.z * kTick;

  // Gravity alone brings a ball that rebounds this slowly straight back: it rests.
  const float restingSpeed = 2 * std::fabs(gravity) * kTick;
  const float r = ballRadius;
  StepReport report;
  tell(report, keepBetween(p.x, v.x, -kSideWallX + r, kSideWallX - r, restitution, 0), kSideWall);
  tell(report, keepBetween(p.y, v.y, -kBackWallY + r, kBackWallY - r, restitution, 0), kBackWall);
  const float ceiling = kCeilingZ - r;
  const bool offCeiling = p.z > ceiling;
  tell(report, keepBetween(p.z, v.z, r, ceiling, restitution, restingSpeed),
       offCeiling ? kCeiling : kFloor);
  return report;
}

}  // namespace tolvek_sim
