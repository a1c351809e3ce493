#pragma once

#include <array>

#include "host/Vector.h"

namespace testhost {

/// The twelve edges of an axis-aligned box by corner number, each once, in the order the
/// plug-in draws them. Corner i lies on the positive side of X when bit 0 of i is set, of Z
/// for bit 1 and of Y for bit 2.
inline constexpr std::array<std::array<int, 2>, 12> kBoxEdges{{{0, 1},
                                                               {0, 2},
                                                               {0, 4},
                                                               {3, 2},
                                                               {3, 1},
                                                               {3, 7},
                                                               {7, 6},
                                                               {7, 5},
                                                               {5, 4},
                                                               {5, 1},
                                                               {2, 6},
                                                               {6, 4}}};

/// Corner i of the box with that centre and those half sizes.
inline Vector boxCorner(const Vector& center, const Vector& half, int i) {
  return {center.x + ((i & 1) != 0 ? half.x : -half.x),
          center.y + ((i & 4) != 0 ? half.y : -half.y),
          center.z + ((i & 2) != 0 ? half.z : -half.z)};
}

}  // namespace testhost
