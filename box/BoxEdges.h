// The box's corners, bounds and twelve edges, as the shape computes them and the frame draws them.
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

/// Where the box standing at `center` with half sizes `half` ends on each axis: [0] the low
/// bound, center - half, and [1] the high one, center + half, each one single-precision
/// difference or sum.
struct BoxBounds {
  std::array<float, 2> x;  ///< low and high X
  std::array<float, 2> y;  ///< low and high Y
  std::array<float, 2> z;  ///< low and high Z
};

inline BoxBounds boxBounds(const Vector& center, const Vector& half) {
  return {{center.x - half.x, center.x + half.x},
          {center.y - half.y, center.y + half.y},
          {center.z - half.z, center.z + half.z}};
}

/// Corner i (0 to 7) of the box within `bounds`: on the high side of X when bit 0 of i is
/// set, of Z for bit 1, of Y for bit 2. The bits pick the bounds, without a branch.
inline Vector boxCorner(const BoxBounds& bounds, int i) {
  return {bounds.x[i & 1], bounds.y[(i >> 2) & 1], bounds.z[(i >> 1) & 1]};
}

/// Corner i of the box standing at `center` with half sizes `half`.
inline Vector boxCorner(const Vector& center, const Vector& half, int i) {
  return boxCorner(boxBounds(center, half), i);
}
