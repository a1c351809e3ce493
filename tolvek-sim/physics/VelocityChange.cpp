// A velocity's change worked out axis by axis, NaN staying NaN counted as no change.
#include "tolvek-sim/physics/VelocityChange.h"

#include <cmath>

namespace tolvek_sim {

VelocityChange velocityChange(const Vector& before, const Vector& after) {
  const float from[] = {before.x, before.y, before.z};
  const float to[] = {after.x, after.y, after.z};
  VelocityChange change;
  int changedAxes = 0;
  for (int axis = 0; axis < 3; ++axis) {
    if (from[axis] == to[axis] || (std::isnan(from[axis]) && std::isnan(to[axis]))) continue;
    ++changedAxes;
    change.changed = true;
    // A change to or from NaN has no direction.
    if (std::isnan(from[axis]) || std::isnan(to[axis])) continue;
    change.face = std::string(to[axis] > from[axis] ? "+" : "-") + "XYZ"[axis];
  }
  // With two axes changed, face holds just the last one and must go; (0, 0, -300) to (0, 0, 180)
  // keeps "+Z".
  if (changedAxes != 1) change.face.clear();
  return change;
}

}  // namespace tolvek_sim
