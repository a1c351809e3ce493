// The game's drag a tick: (1 - drag)^(1/120), with no library function.
#include "tolvek-sim/physics/AirDrag.h"

namespace tolvek_sim {

namespace {

/// The game's drag, and what it keeps a tick: (1 - 0.03)^(1/120).
constexpr float kGameDrag = 0.03f;
constexpr float kGameKept = 0.99974621f;

/// x^120, as x^64 x^32 x^16 x^8.
double power120(double x) {
  const double x2 = x * x;
  const double x4 = x2 * x2;
  const double x8 = x4 * x4;
  const double x16 = x8 * x8;
  const double x32 = x16 * x16;
  const double x64 = x32 * x32;
  return x64 * x32 * x16 * x8;
}

}  // namespace

float keptEachTick(float drag) {
  if (drag == kGameDrag) return kGameKept;
  if (!(drag < 1)) return 0;
  const double kept = 1.0 - drag;
  // Starting from 1 - drag / 120, which by Bernoulli's inequality lies at or above the root,
  // Newton's steps on x^120 = kept fall towards it and stop when they no longer fall.
  double x = 1.0 - drag / 120.0;
  for (int i = 0; i < 100; ++i) {
    const double next = x - (power120(x) - kept) * x / (120.0 * power120(x));
    if (!(next < x)) break;
    x = next;
  }
  return static_cast<float>(x);
}

}  // namespace tolvek_sim
