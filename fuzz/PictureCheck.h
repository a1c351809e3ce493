// Checks of the pictures the simulator writes: every number finite and near the canvas.
#pragma once

#include <cstdint>
#include <string>

namespace tolvek_sim {
class Simulator;
}

namespace tolvek::fuzz {

/// Checks a picture the simulator wrote: every coordinate and size in it is a finite number
/// near the canvas (within the margin and the largest circle a ball may have), and the
/// ball's radius lies between 1 pixel and the canvas's larger side.
void checkPicture(const std::string& svg);

/// Draws `session`'s picture from a few cameras that `seed` picks (eyes anywhere from the
/// box to far off, any field of view) and checks each.
void checkPicturesFromCameras(tolvek_sim::Simulator& session, std::uint64_t seed);

}  // namespace tolvek::fuzz
