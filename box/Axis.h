// The world's three axes, and the component of a vector along each.
#pragma once

#include <array>

#include "host/Vector.h"

/// One of the world's three axes.
enum class Axis { X, Y, Z };

/// The member of `Vector` that holds the component along each axis, in the order X, Y, Z.
inline constexpr std::array<float Vector::*, 3> kComponentOf{&Vector::x, &Vector::y, &Vector::z};

/// The component of `v` along `axis`.
inline float& component(Vector& v, Axis axis) { return v.*kComponentOf[static_cast<int>(axis)]; }
inline float component(const Vector& v, Axis axis) {
  return v.*kComponentOf[static_cast<int>(axis)];
}
