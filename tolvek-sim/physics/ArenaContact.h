// Where the game's ball meets the surfaces of the game's worlds: the arena, or its floor alone.
#pragma once

#include <cstdint>

#include "host/Vector.h"
#include "tolvek-sim/physics/BallPhysics.h"

namespace tolvek_sim {

/// A ball reaching into a surface.
struct Contact {
  Vector normal;         ///< the surface's unit normal at the contact, pointing away from it
  float depth;           ///< how far the ball reaches past touching it, world units
  Vector freed;          ///< the ball's centre moved out along `normal` until it just touches
  std::uint8_t surface;  ///< the Surface it is, one bit
  /// On the arena's one smooth surface, which floor, walls, corner walls, ramps and ceiling
  /// make together, and along which a ball may glide; the goals' surfaces are not.
  bool smooth;
};

/// The arena's surfaces, as the centre of a ball that reaches `reach` (radius and margin)
/// sees them. The floor, the walls, the corner walls and the ceiling, all joined by ramps
/// of arena::kRampRadius, are one smooth surface: the region the centre may take there is a
/// box of eight walls moved in by the ramps' radius and grown back by the radius less
/// `reach`, so that each ramp is a quarter cylinder and each meeting of three a piece of a
/// sphere. Where a goal is cut into a back wall (its mouth, and the ramp below it) the
/// smooth surface is not; the goal's floor, back, sides and roof are planes there, as is
/// the face in which the back wall's ramp ends beside each post, and its posts, crossbar and
/// the curved edges of those faces are edges. Surfaces that meet at a concave corner are
/// met one by one; every edge stands out of the solid.
///
/// The deepest contact of a ball at `centre`, in `shape` (GameArena, or GameFloor, whose
/// floor alone is there); false when it touches nothing. A centre put outside the world,
/// however far, is brought back to its surface; a centre that is not a number touches
/// nothing.
bool deepestContact(WorldShape shape, const Vector& centre, float reach, Contact& deepest);

/// The normal of the arena's smooth surface where a ball that reaches `reach` from `centre`
/// touches it or stands within `slack` of it; false when it stands farther off, or where the
/// smooth surface is cut away for a goal.
bool smoothSurfaceNormal(const Vector& centre, float reach, float slack, Vector& normal);

}  // namespace tolvek_sim
