#pragma once

#include <array>

#include "host/Vector.h"

/// One edge of the box, by the numbers of the corners it joins.
struct BoxEdge {
  int first;   ///< the corner the edge is drawn from
  int second;  ///< the corner it is drawn to
};

/// The box's twelve edges, each once, in the order the box is drawn: every corner meets
/// exactly three of them.
inline constexpr std::array<BoxEdge, 12> kBoxEdges{{{0, 1},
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

/// Corner i (0 to 7) of the box standing at `center` with half sizes `half`: on the
/// positive side of X when bit 0 of i is set, of Z for bit 1, of Y for bit 2. Each
/// coordinate is one single-precision sum or difference.
inline Vector boxCorner(const Vector& center, const Vector& half, int i) {
  return {(i & 1) != 0 ? center.x + half.x : center.x - half.x,
          (i & 4) != 0 ? center.y + half.y : center.y - half.y,
          (i & 2) != 0 ? center.z + half.z : center.z - half.z};
}
