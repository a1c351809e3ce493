#pragma once

#include <limits>

#include "host/Vector.h"
#include "host/Vector2.h"
#include "testhost/Camera.h"
#include "testhost/Projection.h"

namespace tolvek_sim {

/// The smallest axis-aligned box holding a set of world points; a NaN coordinate is left
/// out.
struct PointBounds {
  static constexpr float kNone = std::numeric_limits<float>::infinity();
  Vector min{kNone, kNone, kNone};
  Vector max{-kNone, -kNone, -kNone};

  /// True while no point was added: `min` and `max` mean nothing then.
  bool empty() const { return !(min.x <= max.x); }
  void add(const Vector& point) {
    if (point.x < min.x) min.x = point.x;
    if (point.y < min.y) min.y = point.y;
    if (point.z < min.z) min.z = point.z;
    if (point.x > max.x) max.x = point.x;
    if (point.y > max.y) max.y = point.y;
    if (point.z > max.z) max.z = point.z;
  }
};

/// A camera as the canvas sees it, noting the bounds of every point projected through it
/// since the last reset(): in a frame of the plug-in, the box's corners.
class ProjectedBounds final : public testhost::Projection {
 public:
  /// Projects through `camera`, which must outlive it.
  explicit ProjectedBounds(const testhost::Camera& camera) : camera_(&camera) {}

  Vector2 project(const Vector& point, Vector2 canvasSize) const override {
    bounds_.add(point);
    return camera_->project(point, canvasSize);
  }

  const PointBounds& bounds() const { return bounds_; }
  void reset() { bounds_ = {}; }

 private:
  const testhost::Camera* camera_;
  /// Noted by project(), which is const to the canvas: noting changes no pixel.
  mutable PointBounds bounds_;
};

}  // namespace tolvek_sim
