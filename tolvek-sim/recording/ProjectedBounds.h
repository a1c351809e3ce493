// The camera the canvas sees through, noting the bounds of what each frame projects: the box.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>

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
  friend bool operator==(const PointBounds& a, const PointBounds& b) {
    return a.min == b.min && a.max == b.max;
  }
};

/// The bounds of the points a frame projected, and the ticks completed when it was drawn.
struct FrameBounds {
  std::int64_t tick = 0;
  PointBounds bounds;
};

/// A camera as the canvas sees it, noting the bounds of every point each frame projects
/// through it: in a frame of the plug-in, the box's corners. It is the session's one record
/// of where the box was drawn, which the recording and the box's news read.
class ProjectedBounds final : public testhost::Projection {
 public:
  /// Projects through `camera`, which must outlive it.
  explicit ProjectedBounds(const testhost::Camera& camera) : camera_(&camera) {}

  Vector2 project(const Vector& point, Vector2 canvasSize) const override {
    latest_.bounds.add(point);
    return camera_->project(point, canvasSize);
  }

  /// A frame drawn with `tick` ticks completed starts: what it projects is noted afresh.
  void startFrame(std::int64_t tick) {
    earlierDrew_ = !latest_.bounds.empty();
    if (earlierDrew_) earlierDrawn_ = latest_;
    latest_ = {tick, {}};
  }

  /// What the latest frame projected: empty when it projected nothing, or before any frame.
  const PointBounds& latest() const { return latest_.bounds; }
  /// The latest frame that projected anything, and when; nothing before the first.
  std::optional<FrameBounds> lastDrawn() const {
    if (!latest_.bounds.empty()) return latest_;
    return earlierDrawn_;
  }
  /// True when the latest frame projected points and the frame before projected none or
  /// others: the box is drawn anew or elsewhere.
  bool moved() const {
    return !latest_.bounds.empty() && !(earlierDrew_ && earlierDrawn_->bounds == latest_.bounds);
  }

 private:
  const testhost::Camera* camera_;
  /// The latest frame, noted by project(), which is const to the canvas: noting changes no
  /// pixel.
  mutable FrameBounds latest_;
  std::optional<FrameBounds> earlierDrawn_;  ///< the last frame before it that projected points
  bool earlierDrew_ = false;                 ///< the frame before the latest projected points
};

}  // namespace tolvek_sim
