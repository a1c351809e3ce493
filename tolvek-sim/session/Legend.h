// The lines that tell what a picture or a page shows: the tick, the box's settings, the world's.
#pragma once

#include <string>
#include <vector>

#include "testhost/Host.h"
#include "tolvek-sim/physics/BallPhysics.h"
#include "tolvek-sim/session/WorldStepper.h"

namespace tolvek_sim {

/// The lines that tell what a picture or page shows: the tick, free play, the box's
/// settings, the bounces so far and the world's settings.
std::vector<std::string> legendLines(const testhost::Host& host, const WorldStepper& world);

/// The world's settings in one line: "world arena, gravity 650, ...".
std::string worldText(const BallPhysics& physics);

}  // namespace tolvek_sim
