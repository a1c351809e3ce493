// Where a drawn box stands, read back from the points its frame projected.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "box/BoxEdges.h"
#include "host/Vector.h"
#include "host/Vector2.h"
#include "testhost/Projection.h"

// What a frame shows of the box, for the tests and the fuzzers alike; nothing here depends
// on a test framework.
namespace tolvek::support {

/// Sends every projected point to one pixel and keeps the points, in the order projected.
class RecordingProjection final : public testhost::Projection {
 public:
  Vector2 project(const Vector& point, Vector2) const override {
    points.push_back(point);
    return pixel;
  }
  Vector2 pixel{10, 10};               ///< where every point lands
  mutable std::vector<Vector> points;  ///< every point projected so far
};

/// Where the box stands, as its drawn corners show it.
struct DrawnBox {
  Vector low;   ///< corner 0: the lowest x, y and z
  Vector high;  ///< corner 7: the highest

  /// Halfway between the two corners, in single precision.
  Vector center() const {
    return {(low.x + high.x) / 2, (low.y + high.y) / 2, (low.z + high.z) / 2};
  }
};

/// The points one box's drawing projects: both ends of each edge.
inline constexpr std::size_t kPointsPerBox = 2 * kBoxEdges.size();

/// The box drawn first, from the points a frame projected: the box is drawn edge by edge,
/// projecting both ends of each in turn. Nothing when fewer than one box's points are there.
inline std::optional<DrawnBox> firstDrawnBox(const std::vector<Vector>& points) {
  if (points.size() < kPointsPerBox) return std::nullopt;
  const auto pointOfCorner = [&](int corner) {
    for (std::size_t e = 0; e < kBoxEdges.size(); ++e) {
      if (kBoxEdges[e].first == corner) return points[2 * e];
      if (kBoxEdges[e].second == corner) return points[2 * e + 1];
    }
    return Vector{};
  };
  return DrawnBox{pointOfCorner(0), pointOfCorner(7)};
}

}  // namespace tolvek::support
