// The game's arena as surfaces: its smooth shell of walls and ramps, and the goals cut into it.
#include "tolvek-sim/physics/ArenaContact.h"

#include <algorithm>
#include <cmath>

#include "tolvek-sim/physics/ArenaShape.h"
#include "tolvek-sim/physics/VectorMath.h"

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
/// touches or stands within `slack` of it outside a goal's cut; its depth may then be
/// negative.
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
  // The point of the surface the ball touches, beyond the core by the ramps' radius.
  const float surface = s.rounding + reach;
  const Vector touched{core.at.x + u.x * surface, core.at.y + u.y * surface,
                       core.at.z + u.z * surface};
  if (touched.x < kGoalHalfWidth && touched.y > kRampStartY && touched.z < kGoalHeight) {
    return false;
  }
  contact.normal = fold.unfold({-u.x, -u.y, -u.z});
  contact.depth = distance - s.rounding;
  contact.freed = fold.unfold(
      {core.at.x + u.x * s.rounding, core.at.y + u.y * s.rounding, core.at.z + u.z * s.rounding});
  contact.surface = core.surface;
  contact.smooth = true;
  return true;
}

/// Keeps the deeper of `deepest` and a folded contact, unfolding it.
void keepDeeper(bool& found, Contact& deepest, const Folded& fold, const Vector& normal,
                float depth, const Vector& freed, std::uint8_t surface) {
  if (found && !(depth > deepest.depth)) return;
  found = true;
  deepest = {fold.unfold(normal), depth, fold.unfold(freed), surface, false};
}

/// A plane of a goal, `distance` from the folded centre along its `normal`: met by a ball
/// whose centre projects `inside` it and that reaches past it. The solid behind each plane
/// runs on past the arena, so a centre behind one comes back out in front.
void planeContact(bool& found, Contact& deepest, const Folded& fold, const Vector& c, bool inside,
                  float distance, float reach, const Vector& normal, std::uint8_t surface) {
  if (!inside || !(distance < reach)) return;
  const float depth = reach - distance;
  keepDeeper(found, deepest, fold, normal, depth, plus(c, times(normal, depth)), surface);
}

/// An edge of a goal, whose point nearest the folded centre is `edge`.
void edgeContact(bool& found, Contact& deepest, const Folded& fold, const Vector& c,
                 const Vector& edge, float reach) {
  const Vector out{c.x - edge.x, c.y - edge.y, c.z - edge.z};
  const float distanceSquared = out.x * out.x + out.y * out.y + out.z * out.z;
  if (!(distanceSquared < reach * reach) || !(distanceSquared > 0)) return;
  const float distance = std::sqrt(distanceSquared);
  const Vector n{out.x / distance, out.y / distance, out.z / distance};
  keepDeeper(found, deepest, fold, n, reach - distance,
             {edge.x + n.x * reach, edge.y + n.y * reach, edge.z + n.z * reach}, kGoalFrame);
}

/// The point nearest (b, z) of the end of the back wall's floor ramp beside a post: in the
/// plane x = kGoalHalfWidth, the quarter circle about (kRampStartY, kRampRadius) from the
/// floor at y = kRampStartY up to the post's foot at y = kBackWallY.
Vector rampEndPoint(float b, float z) {
  const float ey = b - kRampStartY;
  const float ez = z - kRampRadius;
  if (ey > 0 && ez < 0) {
    const float scale = kRampRadius / std::sqrt(ey * ey + ez * ez);
    return {kGoalHalfWidth, kRampStartY + ey * scale, kRampRadius + ez * scale};
  }
  // Past either end, the nearer end: the post's foot lies along +Y, the floor along -Z.
  const bool postFoot = ey > 0 || (ez >= 0 && ey + ez > 0);
  return postFoot ? Vector{kGoalHalfWidth, kBackWallY, kRampRadius}
                  : Vector{kGoalHalfWidth, kRampStartY, 0};
}

/// The contacts of the goal nearer a ball, folded into the +X, +Y quarter.
void goalContacts(bool& found, Contact& deepest, const Vector& centre, float reach) {
  const Folded fold = foldOf(centre);
  const Vector c{std::fabs(centre.x), std::fabs(centre.y), centre.z};
  const float a = c.x;
  const float b = c.y;
  const float z = c.z;
  if (!(b > kRampStartY - reach && a < kGoalHalfWidth + reach && z < kGoalHeight + reach)) {
    return;
  }
  const bool acrossGoal = a <= kGoalHalfWidth;
  const bool inNet = b >= kBackWallY && b <= kGoalBackY;
  const bool upNet = z >= 0 && z <= kGoalHeight;
  // Under the back wall's floor ramp, which ends beside each post in a face of the plane of
  // the goal's side: e is the centre's offset from the ramp's axis.
  const float ey = b - kRampStartY;
  const float ez = z - kRampRadius;
  const bool underRamp = ey > 0 && ez < 0 && ey * ey + ez * ez > kRampRadius * kRampRadius;
  // The floor runs on into the goal where the smooth shell is cut away, from where the back
  // wall's ramp would begin.
  planeContact(found, deepest, fold, c, acrossGoal && b >= kRampStartY && b <= kGoalBackY, z, reach,
               {0, 0, 1}, kFloor);
  planeContact(found, deepest, fold, c, acrossGoal && upNet, kGoalBackY - b, reach, {0, -1, 0},
               kNet);
  planeContact(found, deepest, fold, c, inNet && upNet, kGoalHalfWidth - a, reach, {-1, 0, 0},
               kNet);
  planeContact(found, deepest, fold, c, underRamp && b < kBackWallY, kGoalHalfWidth - a, reach,
               {-1, 0, 0}, kGoalFrame);
  planeContact(found, deepest, fold, c, acrossGoal && inNet, kGoalHeight - z, reach, {0, 0, -1},
               kNet);
  // Each edge stands out of the solid behind it; a centre inside that solid is pushed out by
  // the planes and the shell instead.
  if (!(a > kGoalHalfWidth && b > kBackWallY)) {
    edgeContact(found, deepest, fold, c,
                {kGoalHalfWidth, kBackWallY, std::clamp(z, kRampRadius, kGoalHeight)}, reach);
  }
  if (!(b > kBackWallY && z > kGoalHeight)) {
    edgeContact(found, deepest, fold, c, {std::min(a, kGoalHalfWidth), kBackWallY, kGoalHeight},
                reach);
  }
  if (!(a > kGoalHalfWidth && underRamp)) {
    edgeContact(found, deepest, fold, c, rampEndPoint(b, z), reach);
  }
}

}  // namespace

bool deepestContact(WorldShape shape, const Vector& centre, float reach, Contact& deepest) {
  if (shape == WorldShape::Open) {
    if (!(centre.z < reach)) return false;
    deepest = {{0, 0, 1}, reach - centre.z, {centre.x, centre.y, reach}, kFloor, false};
    return true;
  }
  if (shape != WorldShape::Arena) return false;
  bool found = shellContact(centre, reach, 0, deepest);
  goalContacts(found, deepest, centre, reach);
  return found;
}

bool smoothSurfaceNormal(const Vector& centre, float reach, float slack, Vector& normal) {
  Contact contact;
  if (!shellContact(centre, reach, slack, contact)) return false;
  normal = contact.normal;
  return true;
}

}  // namespace tolvek_sim
