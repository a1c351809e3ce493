/*
 * Thins the whole path as it fills but drops the oldest bounces, so neither vector outgrows its
 * reserved storage.
 */
#include "tolvek-sim/recording/BallTrail.h"

namespace tolvek_sim {

BallTrail::BallTrail() {
  path_.reserve(kMaxPoints);
  bounces_.reserve(kMaxBounces);
}

void BallTrail::clear() {
  path_.clear();
  bounces_.clear();
  stride_ = 1;
  sinceKept_ = 0;
}

void BallTrail::record(const Vector& location) {
  if (!path_.empty() && ++sinceKept_ < stride_) return;
  sinceKept_ = 0;
  path_.push_back(location);
  if (path_.size() < kMaxPoints) return;
  // Reads at 2 * i never trail writes at i, so no second buffer is needed: 4096 points become
  // 2048.
  for (std::size_t i = 0; 2 * i < path_.size(); ++i) path_[i] = path_[2 * i];
  path_.resize((path_.size() + 1) / 2);
  stride_ *= 2;
}

void BallTrail::markBounce(const Vector& location) {
  // Dropping 256 at once spares shifting the rest on every later bounce.
  if (bounces_.size() == kMaxBounces)
    bounces_.erase(bounces_.begin(), bounces_.begin() + kMaxBounces / 2);
  bounces_.push_back(location);
}

}  // namespace tolvek_sim
