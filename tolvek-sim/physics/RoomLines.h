// The lines that draw the ball's room, a floor grid and the arena's edges, for pictures and pages.
#pragma once

#include <vector>

#include "host/Vector.h"
#include "tolvek-sim/physics/BallPhysics.h"

namespace tolvek_sim {

/// A line of the room's drawing, in world units.
struct RoomLine {
  enum class Kind {
    Grid,  ///< a line of the floor grid
    Axis,  ///< the floor grid's line through the origin
    Edge,  ///< where two of the arena's surfaces meet
  };
  Vector from;
  Vector to;
  Kind kind;
};

/// The lines that draw the ball's room: in the square room a floor grid of 512-unit squares
/// and the edges of its walls and ceiling; in the floor-alone worlds a floor grid of
/// 500-unit squares reaching 6000 units out. In the game's arena a floor grid of 512-unit
/// squares out to its walls; the eight walls' flat parts, between the ramps, with the
/// corners where they meet; the ramps' edges on the floor and the ceiling; each goal's
/// posts, crossbar and goal line, its net's back, sides and roof, and the ends of the back
/// wall's ramp beside its posts. Edges are drawn where the ball meets the surfaces (the
/// ceiling at 2048).
std::vector<RoomLine> roomLines(WorldShape shape);

}  // namespace tolvek_sim
