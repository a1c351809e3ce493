// What the simulator keeps of a ball beside the host's Body: its spin and the net it is in.
#pragma once

#include <cstdint>

#include "host/Vector.h"

namespace tolvek_sim {

/// A goal's net, by the side of the arena whose back wall it is cut into.
enum class Net : std::uint8_t {
  None,
  PlusY,   ///< the net behind y = +5120
  MinusY,  ///< the net behind y = -5120
};

/// The part of a ball's state that the host's testhost::Body does not hold. The Body keeps
/// location and velocity, all that the host offers a plug-in, and stays the one place they
/// live; this lives beside it, one for each ball, kept by whoever keeps the ball (the
/// session) and handed with the Body to BallPhysics::step. A ball put down anew starts
/// from a new one, with the spin it is given.
struct BallState {
  /// Angular velocity, radians per second about each axis (right-handed). The game's
  /// worlds keep it at most 6 rad/s; the square room ignores it.
  Vector spin;
  /// The net the ball scored in and has not left since: a goal counts once a visit.
  Net net = Net::None;
};

}  // namespace tolvek_sim
