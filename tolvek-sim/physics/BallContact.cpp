// The game's contact model: restitution along the normal, Coulomb friction at the contact.
#include "tolvek-sim/physics/BallContact.h"

#include <algorithm>
#include <cmath>

#include "tolvek-sim/physics/VectorMath.h"

namespace tolvek_sim {

bool respondToContact(const ContactModel& model, const Vector& normal, float pressed,
                      Vector& velocity, Vector& spin) {
  // Impulses are mass times a change of velocity: kg·units/s, with the ball's mass of 30.
  const float approach = -dot(velocity, normal);
  float normalImpulse = 0;
  bool rebounded = false;
  if (approach > 0) {
    const bool rebounds = approach >= model.restingSpeed && model.restitution > 0;
    const float kept = rebounds ? model.restitution : 0;
    normalImpulse = kBallMass * (1 + kept) * approach;
    velocity = plus(velocity, times(normal, normalImpulse / kBallMass));
    rebounded = rebounds;
  }
  const float grip = model.friction * (normalImpulse + kBallMass * pressed);
  const float r = model.radius;
  if (!(grip > 0) || !(r > 0)) return rebounded;

  const Vector arm = times(normal, -r);  // from the centre to the point of contact
  const Vector slipping = plus(velocity, cross(spin, arm));
  const Vector slip = minus(slipping, times(normal, dot(slipping, normal)));
  const float slipSquared = dot(slip, slip);
  if (!(slipSquared > 0)) return rebounded;
  const float slipSpeed = std::sqrt(slipSquared);
  const float inertia = kInertiaShare * kBallMass * r * r;
  // An impulse J across the arm changes the slip by J (1/m + r²/I): 3.5 J / m for a solid
  // sphere. The one that stops it, if friction can give that much.
  const float stopping = slipSpeed / (1 / kBallMass + r * r / inertia);
  const float impulse = std::min(stopping, grip);
  const Vector tangential = times(slip, -impulse / slipSpeed);
  velocity = plus(velocity, times(tangential, 1 / kBallMass));
  spin = plus(spin, times(cross(arm, tangential), 1 / inertia));
  return rebounded;
}

}  // namespace tolvek_sim
