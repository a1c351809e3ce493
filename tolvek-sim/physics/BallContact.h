// How the game's ball leaves a surface it meets: it rebounds, and friction grips and spins it.
#pragma once

#include "host/Vector.h"

namespace tolvek_sim {

/// The game's ball: a solid sphere of mass 30, whose moment of inertia is 0.4 m r².
inline constexpr float kBallMass = 30;
inline constexpr float kInertiaShare = 0.4f;

/// What a contact between ball and surface depends on.
struct ContactModel {
  float restitution;   ///< the share of its normal speed the ball keeps, 0 to 1
  float friction;      ///< Coulomb friction between ball and surface, 0 to 1
  float restingSpeed;  ///< normal speeds below this, world units per second, do not rebound
  float radius;        ///< the ball's own radius: from its centre to the point of contact
};

/// Applies the impulses of a contact to a ball that moves at `velocity` and spins at
/// `spin` (radians per second) against a surface whose unit normal, towards the ball, is
/// `normal`. The normal impulse turns the ball's speed into the surface round times
/// `restitution`, or stops it when that speed is below `restingSpeed`; a ball moving off
/// the surface gets none. The tangential impulse opposes the slip at the point of contact,
/// velocity + spin x (-radius normal), limited by `friction` times the normal impulse: a
/// ball that would stop slipping within that limit leaves rolling. `pressed` is the normal
/// impulse, per unit of mass (world units per second), that the surface has already given
/// the ball this tick in turning it along its curve (BallPhysics's glide): it adds to what
/// friction may grip with. A ball of radius 0 has no surface to grip. Spin is not capped
/// here. Returns true when the ball rebounded.
bool respondToContact(const ContactModel& model, const Vector& normal, float pressed,
                      Vector& velocity, Vector& spin);

}  // namespace tolvek_sim
