// A tick of the game's physics: drag, the move among the arena's surfaces, limits and goals.
#include <algorithm>
#include <cmath>

#include "tolvek-sim/physics/AirDrag.h"
#include "tolvek-sim/physics/ArenaContact.h"
#include "tolvek-sim/physics/ArenaShape.h"
#include "tolvek-sim/physics/BallContact.h"
#include "tolvek-sim/physics/BallPhysics.h"
#include "tolvek-sim/physics/VectorMath.h"

namespace tolvek_sim {

namespace {

constexpr float kTick = 1.0f / BallPhysics::kTicksPerSecond;

/// The longest move taken at once, world units: a tick at the speed limit's 6000 units/s,
/// well under the ball's reach, so that no centre passes a surface's plane unseen. A faster
/// ball moves in as many parts as it needs, up to kMostMoves.
constexpr float kLongestMove = 50;
constexpr int kMostMoves = 16;
/// The contacts resolved in a move, deepest first: a ball meets at most three surfaces at
/// once (a goal's corner), and each pushes it out of the others' way or not at all.
constexpr int kMostPasses = 4;
/// After the first, a contact shallower than this is the rounding of the one before.
constexpr float kLeastFurtherDepth = 0.01f;
/// A ball within this of the smooth surface when it sets off touches it.
constexpr float kTouchSlack = 0.1f;
/// The cosine of the widest turn of the smooth surface's normal a gliding ball follows in a
/// move; the surface turns by at most a move over the ramps' rounding (some 0.3 rad).
constexpr float kWidestGlide = 0.5f;

/// The parts a tick's move at `velocity` is taken in.
int movesFor(const Vector& velocity) {
  const double speedSquared = static_cast<double>(velocity.x) * velocity.x +
                              static_cast<double>(velocity.y) * velocity.y +
                              static_cast<double>(velocity.z) * velocity.z;
  const double lengthSquared = speedSquared * kTick * kTick;
  constexpr double kLongest = kLongestMove;
  if (lengthSquared <= kLongest * kLongest) return 1;
  if (!(lengthSquared < kLongest * kLongest * kMostMoves * kMostMoves)) return kMostMoves;
  return static_cast<int>(std::ceil(std::sqrt(lengthSquared) / kLongest));
}

/// Turns `velocity` along a curved surface whose normal went from `from` to `to` while the
/// ball glided on it, as the surface's push would over the move: by the rotation taking one
/// normal to the other, which keeps the ball's speed and its speed into the surface. Returns
/// the normal impulse per unit of mass that this took, for friction to grip with; 0, and no
/// turn, when the normal turned further than a glide does.
float glide(Vector& velocity, const Vector& from, const Vector& to) {
  const float turnCosine = dot(from, to);
  if (!(turnCosine > kWidestGlide)) return 0;
  const float pressed = dot(velocity, from) - dot(velocity, to);
  // Rodrigues's rotation about from x to, written with no angle: with k = from x to, whose
  // length is the sine, v' = v cos + k x v + k (k . v) / (1 + cos).
  const Vector k = cross(from, to);
  velocity = plus(plus(times(velocity, turnCosine), cross(k, velocity)),
                  times(k, dot(k, velocity) / (1 + turnCosine)));
  return std::max(0.0f, pressed);
}

/// Cuts `v` to `most` along its own direction. In double precision, so that no square
/// overflows; sqrt is correctly rounded everywhere.
void limit(Vector& v, float most) {
  const double squared = static_cast<double>(v.x) * v.x + static_cast<double>(v.y) * v.y +
                         static_cast<double>(v.z) * v.z;
  if (!(squared > static_cast<double>(most) * most)) return;
  const auto scale = static_cast<float>(most / std::sqrt(squared));
  v = times(v, scale);
}

/// The net a ball whose centre is at `p` has gone into past the scoring line, if any.
Net netHolding(const Vector& p) {
  if (!(std::fabs(p.y) > arena::kScoringY && std::fabs(p.x) < arena::kGoalHalfWidth &&
        p.z < arena::kGoalHeight)) {
    return Net::None;
  }
  return p.y > 0 ? Net::PlusY : Net::MinusY;
}

}  // namespace

StepReport BallPhysics::stepGame(testhost::Body& ball, BallState& state) const {
  Vector& v = ball.velocity;
  Vector& p = ball.location;
  v.z -= gravity * kTick;
  v = times(v, keptEachTick(drag));

  const float reach = ballRadius + arena::kContactMargin;
  const ContactModel model{restitution, friction,
                           std::max(kLeastRebound, 2 * std::fabs(gravity) * kTick), ballRadius};
  const bool inArena = shape == WorldShape::Arena;
  StepReport report;
  const int moves = movesFor(v);
  for (int move = 0; move < moves; ++move) {
    Vector from;
    bool gliding = inArena && smoothSurfaceNormal(p, reach, kTouchSlack, from);
    p = plus(p, times(v, kTick / static_cast<float>(moves)));
    for (int pass = 0; pass < kMostPasses; ++pass) {
      Contact contact;
      if (!deepestContact(shape, p, reach, contact)) break;
      if (pass > 0 && !(contact.depth > kLeastFurtherDepth)) break;
      p = contact.freed;
      float pressed = 0;
      if (gliding && contact.smooth) {
        pressed = glide(v, from, contact.normal);
        gliding = false;
      }
      report.touched |= contact.surface;
      if (respondToContact(model, contact.normal, pressed, v, state.spin)) {
        report.bounced |= contact.surface;
      }
    }
  }
  limit(v, maxSpeed);
  limit(state.spin, kMostSpin);

  if (!inArena) return report;
  const Net holding = netHolding(p);
  if (state.net == Net::None && holding != Net::None) {
    state.net = report.goal = holding;
  } else if (state.net != Net::None && std::fabs(p.y) < arena::kBackWallY) {
    state.net = Net::None;
  }
  return report;
}

}  // namespace tolvek_sim
