// The game's arena as surfaces: its smooth shell of floor, walls, corners, ramps and ceiling.
#include "tolvek-sim/physics/ArenaContact.h"

#include <algorithm>
#include <cmath>

#include "tolvek-sim/physics/ArenaShape.h"

namespace tolvek_sim {

namespace {

using namespace arena;

// The arena is symmetric in X and in Y: each contact is worked out for the centre folded
// into x, y >= 0, then unfolded by the signs of its coordinates.

/// A point or direction folded into x, y >= 0, and the signs that unfold it.
struct Folded {
  float sx;  ///< -1 where the centre's x is negative, else 1
  float sy;  ///< the same for y
  Vector unfold(const Vector& v) const { return {sx * v.x, sy * v.y, v.z}; }
};

Folded foldOf(const Vector& centre) {
  return {centre.x < 0 ? -1.0f : 1.0f, centre.y < 0 ? -1.0f : 1.0f};
}

/// The smooth shell for a ball that reaches `reach`: the region its centre may take is the
/// core, the box of eight walls moved in by `inset` on every side, grown by `rounding`. For
/// a ball that fits the ramps inset is their radius and rounding what is left of it beyond
/// the ball; a larger ball meets their flat parts alone, and the core is the box moved in
/// by the ball's reach.
struct Shell {
  float inset;
  float rounding;
  float sideX;      ///< the core's side walls, at x = ±sideX
  float backY;      ///< its back walls
  float cornerSum;  ///< its corner walls, where |x| + |y| = cornerSum
  float floorZ;
  float ceilingZ;
};

Shell shellFor(float reach) {
  Shell s;
  s.inset = std::max(kRampRadius, reach);
  s.rounding = s.inset - reach;
  s.sideX = kSideWallX - s.inset;
  s.backY = kBackWallY - s.inset;
  s.cornerSum = kCornerSum - s.inset * kSqrt2;
  s.floorZ = s.inset;
  s.ceilingZ = kCeilingZ - s.inset;
  return s;
}

/// The core's point nearest a folded centre, and which surface of the shell lies beyond it:
/// beyond a face of the core a wall, floor or ceiling; beyond an edge or a corner a ramp.
struct CorePoint {
  Vector at;
  std::uint8_t surface;  ///< 0 when the centre is inside the core
};

CorePoint nearestCorePoint(const Shell& s, const Vector& c) {
  const float a = c.x;
  const float b = c.y;
  // The core's corner wall runs from (sideX, cornerSum - sideX) to (cornerSum - backY,
  // backY); `along` = x - y tells where on it a point projects.
  const float along = a - b;
  const float sideEnd = s.cornerSum - s.sideX;  // y where the corner wall meets the side wall
  const float backEnd = s.cornerSum - s.backY;  // x where it meets the back wall
  const float alongSide = s.sideX - sideEnd;
  const float alongBack = backEnd - s.backY;
  CorePoint p{{a, b, c.z}, 0};
  if (a + b > s.cornerSum && along >= alongBack && along <= alongSide) {
    p.at.x = (s.cornerSum + along) * 0.5f;
    p.at.y = (s.cornerSum - along) * 0.5f;
    p.surface = kCornerWall;
  } else if (a > s.sideX && b <= sideEnd) {
    p.at.x = s.sideX;
    p.surface = kSideWall;
  } else if (b > s.backY && a <= backEnd) {
    p.at.y = s.backY;
    p.surface = kBackWall;
  } else if (b > sideEnd && along > alongSide) {
    p.at = {s.sideX, sideEnd, c.z};
    p.surface = kRamp;
  } else if (a > backEnd && along < alongBack) {
    p.at = {backEnd, s.backY, c.z};
    p.surface = kRamp;
  }
  std::uint8_t height = 0;
  if (c.z < s.floorZ) {
    p.at.z = s.floorZ;
    height = kFloor;
  } else if (c.z > s.ceilingZ) {
    p.at.z = s.ceilingZ;
    height = kCeiling;
  }
  if (p.surface == 0) {
    p.surface = height;
  } else if (height != 0) {
    p.surface = kRamp;
  }
  return p;
}

/// The smooth shell's contact with a ball that reaches `reach` from `centre`, when it
/// touches or stands within `slack` of it; its depth may then be negative.
bool shellContact(const Vector& centre, float reach, float slack, Contact& contact) {
  const Shell s = shellFor(reach);
  const Folded fold = foldOf(centre);
  const Vector c{std::fabs(centre.x), std::fabs(centre.y), centre.z};
  const CorePoint core = nearestCorePoint(s, c);
  const Vector out{c.x - core.at.x, c.y - core.at.y, c.z - core.at.z};
  const float distanceSquared = out.x * out.x + out.y * out.y + out.z * out.z;
  const float near = std::max(0.0f, s.rounding - slack);
  if (!(distanceSquared > near * near)) return false;
  const float distance = std::sqrt(distanceSquared);
  const Vector u{out.x / distance, out.y / distance, out.z / distance};
  contact.normal = fold.unfold({-u.x, -u.y, -u.z});
  contact.depth = distance - s.rounding;
  contact.freed = fold.unfold(
      {core.at.x + u.x * s.rounding, core.at.y + u.y * s.rounding, core.at.z + u.z * s.rounding});
  contact.surface = core.surface;
  contact.smooth = true;
  return true;
}

}  // namespace

bool deepestContact(WorldShape shape, const Vector& centre, float reach, Contact& deepest) {
  if (shape == WorldShape::GameFloor) {
    if (!(centre.z < reach)) return false;
    deepest = {{0, 0, 1}, reach - centre.z, {centre.x, centre.y, reach}, kFloor, false};
    return true;
  }
  if (shape != WorldShape::GameArena) return false;
  return shellContact(centre, reach, 0, deepest);
}

bool smoothSurfaceNormal(const Vector& centre, float reach, float slack, Vector& normal) {
  Contact contact;
  if (!shellContact(centre, reach, slack, contact)) return false;
  normal = contact.normal;
  return true;
}

}  // namespace tolvek_sim
