// The box's corners and face centres worked out from where it stands and its half sizes.
#include "box/BoxShape.h"

#include <cmath>
#include <limits>
#include <utility>

#include "box/BoxEdges.h"

namespace {

// Integer halves, rounded toward zero, converted afterwards.
Vector halfSizes(const BoxShape& box) {
  return {static_cast<float>(box.sizeX / 2), static_cast<float>(box.sizeY / 2),
          static_cast<float>(box.sizeZ / 2)};
}

Vector position(const BoxShape& box) {
  return {box.center.x + box.offset.x, box.center.y + box.offset.y, box.center.z + box.offset.z};
}

// Unrolled, so that each corner's number is a constant and its bits pick its bounds when
// the program is compiled.
void writeCorners(BoxShape& box, const BoxBounds& bounds) {
  const auto writeEach = [&]<int... I>(std::integer_sequence<int, I...>) {
    ((box.corners[I] = boxCorner(bounds, I)), ...);
  };
  writeEach(std::make_integer_sequence<int, 8>{});
}

// Each face centre is P moved to a bound on the face's axis: P - half there is the low
// bound, P + half the high one.
void writeFaceCenters(BoxShape& box, const Vector& p, const BoxBounds& bounds) {
  box.faceCenters = {Vector{p.x, bounds.y[0], p.z}, Vector{bounds.x[1], p.y, p.z},
                     Vector{p.x, bounds.y[1], p.z}, Vector{bounds.x[0], p.y, p.z},
                     Vector{p.x, p.y, bounds.z[1]}, Vector{p.x, p.y, bounds.z[0]}};
}

}  // namespace

void BoxShape::updateCorners() {
  writeCorners(*this, boxBounds(position(*this), halfSizes(*this)));
}

void BoxShape::updateFaceCenters() {
  const Vector p = position(*this);
  writeFaceCenters(*this, p, boxBounds(p, halfSizes(*this)));
}

void BoxShape::recompute() {
  // updateCorners() then updateFaceCenters(), with P, the half sizes and the bounds worked
  // out once for both.
  const Vector p = position(*this);
  const BoxBounds bounds = boxBounds(p, halfSizes(*this));
  writeCorners(*this, bounds);
  writeFaceCenters(*this, p, bounds);
}

int BoxShape::nearestFace(const Vector& point) const {
  static_assert(
      kFaceAxis == std::array<Axis, 6>{Axis::Y, Axis::X, Axis::Y, Axis::X, Axis::Z, Axis::Z},
      "the distances below are taken along each face's axis");
  int best = 0;
  float bestDistance = std::numeric_limits<float>::infinity();
  // Face by face, only a strictly smaller distance wins, so ties keep the lower index and a
  // NaN distance never wins.
  const auto consider = [&](int face, float distance) {
    if (distance < bestDistance) {
      best = face;
      bestDistance = distance;
    }
  };
  consider(0, std::fabs(faceCenters[0].y - point.y));
  consider(1, std::fabs(faceCenters[1].x - point.x));
  consider(2, std::fabs(faceCenters[2].y - point.y));
  consider(3, std::fabs(faceCenters[3].x - point.x));
  consider(4, std::fabs(faceCenters[4].z - point.z));
  consider(5, std::fabs(faceCenters[5].z - point.z));
  return best;
}
