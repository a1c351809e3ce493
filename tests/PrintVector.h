// How GoogleTest prints a Vector or a Vector2 in a failure.
#pragma once

#include <ostream>

#include "host/Vector.h"
#include "host/Vector2.h"

// GoogleTest finds these by argument-dependent lookup, so failures show the components
// rather than the bytes.
inline void PrintTo(const Vector& v, std::ostream* os) {
  *os << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}
inline void PrintTo(const Vector2& v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ")"; }
