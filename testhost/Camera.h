// A pinhole camera at an eye looking at a target, whose pixels are the same on every platform.
#pragma once

#include <optional>
#include <string>

#include "host/Vector.h"
#include "testhost/Projection.h"

namespace testhost {

/// A pinhole camera at `eye` looking at `target`, upright (world Z is up on the picture),
/// with a horizontal field of view. Projects in double precision with basic arithmetic
/// only, so that every platform gives the same pixels.
class Camera final : public Projection {
 public:
  /// A direction or offset in double precision.
  struct Axis3 {
    double x, y, z;
  };

  /// The camera, or nothing with `error` set when it cannot look (target at the eye, field
  /// of view not between 1 and 179 degrees).
  static std::optional<Camera> make(const Vector& eye, const Vector& target, double fovDegrees,
                                    std::string& error);

  /// A position on a canvas in pixels, unrounded.
  struct Pixel {
    double x, y;
  };

  Vector2 project(const Vector& point, Vector2 canvasSize) const override;

  /// `point` in the camera's frame: x along its right, y along its up, z its depth along
  /// the viewing direction (positive in front of the camera).
  Axis3 viewOf(const Vector& point) const;
  /// Depth of `point` along the viewing direction; positive in front of the camera.
  double depth(const Vector& point) const { return viewOf(point).z; }
  /// Where a point of the camera's frame lands on a canvas of `canvasSize`, unrounded; its
  /// depth must be positive.
  Pixel pixelOf(Axis3 view, Vector2 canvasSize) const;
  /// How many pixels a world unit across the view spans at `depth` on a canvas of
  /// `canvasSize`.
  double pixelsPerUnit(double depth, Vector2 canvasSize) const;
  /// Points nearer than this are not seen.
  static constexpr double kNearDepth = 1.0;

  const Vector& eye() const { return eye_; }
  const Vector& target() const { return target_; }
  double fovDegrees() const { return fovDegrees_; }
  /// The unit directions the camera looks along, and that are right and up on the picture.
  const Axis3& forward() const { return forward_; }
  const Axis3& right() const { return right_; }
  const Axis3& up() const { return up_; }
  /// Pixels per unit of view slope, for a canvas 2 units wide.
  double focal() const { return focal_; }

 private:
  Camera(const Vector& eye, const Vector& target, double fovDegrees, Axis3 forward, Axis3 right,
         Axis3 up, double focal);

  Vector eye_;
  Vector target_;
  double fovDegrees_;
  Axis3 forward_;
  Axis3 right_;
  Axis3 up_;
  double focal_;  ///< pixels per unit of view slope, for a canvas 2 units wide
};

}  // namespace testhost
