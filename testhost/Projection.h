// Where world points land on a canvas of a given size, as a camera or a test's stand-in decides.
#pragma once

#include "host/Vector.h"
#include "host/Vector2.h"

namespace testhost {

/// Where world points land on a canvas of a given size.
class Projection {
 public:
  /// The pixel of `point`; off the canvas in both x and y when the point cannot be seen at
  /// all (behind a camera).
  virtual Vector2 project(const Vector& point, Vector2 canvasSize) const = 0;

 protected:
  ~Projection() = default;
};

}  // namespace testhost
