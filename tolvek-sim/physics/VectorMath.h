// Sums, products and the dot and cross products of Vectors, for the ball's physics.
#pragma once

#include "host/Vector.h"

namespace tolvek_sim {

// Each is single precision, written out component by component, so that the order of the
// operations is the same wherever it is compiled (the build turns fused multiply-add off).

inline Vector plus(const Vector& a, const Vector& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vector minus(const Vector& a, const Vector& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vector times(const Vector& a, float k) { return {a.x * k, a.y * k, a.z * k}; }
inline float dot(const Vector& a, const Vector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vector cross(const Vector& a, const Vector& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

}  // namespace tolvek_sim
