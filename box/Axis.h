#pragma once

#include "host/Vector.h"

/// One of the world's three axes.
enum class Axis { X, Y, Z };

/// The component of `v` along `axis`.
inline float& component(Vector& v, Axis axis) {
  switch (axis) {
    case Axis::X:
      return v.x;
    case Axis::Y:
      return v.y;
    case Axis::Z:
      break;
  }
  return v.z;
}
