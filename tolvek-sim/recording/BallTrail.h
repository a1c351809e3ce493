#pragma once

#include <cstddef>
#include <vector>

#include "host/Vector.h"

namespace tolvek_sim {

/// Where the ball has been and where the plug-in bounced it, for the picture, in bounded
/// memory: a long path keeps every second point each time it fills up, and only the latest
/// bounces are kept. Its storage is reserved up front, so recording allocates nothing.
class BallTrail {
 public:
  static constexpr std::size_t kMaxPoints = 4096;
  static constexpr std::size_t kMaxBounces = 512;

  BallTrail();

  /// Forgets everything: a new ball starts a new path.
  void clear();
  /// The ball's location after a tick.
  void record(const Vector& location);
  /// The ball's location when the plug-in gave it a new velocity.
  void markBounce(const Vector& location);

  const std::vector<Vector>& path() const { return path_; }
  const std::vector<Vector>& bounces() const { return bounces_; }

 private:
  std::vector<Vector> path_;
  std::vector<Vector> bounces_;
  std::size_t stride_ = 1;     ///< ticks between kept points
  std::size_t sinceKept_ = 0;  ///< ticks since the last kept point
};

}  // namespace tolvek_sim
