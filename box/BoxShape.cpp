#include "box/BoxShape.h"

#include <cmath>
#include <limits>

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

}  // namespace

void BoxShape::updateCorners() {
  const Vector p = position(*this);
  const Vector half = halfSizes(*this);
  for (int i = 0; i < 8; ++i) corners[i] = boxCorner(p, half, i);
}

void BoxShape::updateFaceCenters() {
  const Vector p = position(*this);
  const Vector half = halfSizes(*this);
  faceCenters = {Vector{p.x, p.y - half.y, p.z}, Vector{p.x + half.x, p.y, p.z},
                 Vector{p.x, p.y + half.y, p.z}, Vector{p.x - half.x, p.y, p.z},
                 Vector{p.x, p.y, p.z + half.z}, Vector{p.x, p.y, p.z - half.z}};
}

void BoxShape::recompute() {
  updateCorners();
  updateFaceCenters();
}

bool BoxShape::contains(const Vector& point) const {
  // Corner 0 holds P - half on every axis and corner 7 P + half, computed exactly as the
  // bounds are defined.
  const Vector& low = corners[0];
  const Vector& high = corners[7];
  return low.x <= point.x && point.x <= high.x && low.y <= point.y && point.y <= high.y &&
         low.z <= point.z && point.z <= high.z;
}

int BoxShape::nearestFace(const Vector& point) const {
  int best = 0;
  float bestDistance = std::numeric_limits<float>::infinity();
  for (int face = 0; face < 6; ++face) {
    const Axis axis = kFaceAxis[face];
    const float distance = std::fabs(component(faceCenters[face], axis) - component(point, axis));
    // Only a strictly smaller distance wins, so ties keep the lower index and a NaN
    // distance never wins.
    if (distance < bestDistance) {
      best = face;
      bestDistance = distance;
    }
  }
  return best;
}
