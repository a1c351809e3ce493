// The room's lines laid out: a floor grid out from the origin, and the arena's edges.
#include "tolvek-sim/physics/RoomLines.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "box/BoxEdges.h"
#include "tolvek-sim/physics/ArenaShape.h"

namespace tolvek_sim {

namespace {

/// Grid lines across a floor reaching `halfX` and `halfY` from the origin, `step` apart.
void addFloorGrid(std::vector<RoomLine>& lines, float halfX, float halfY, float step) {
  const auto kind = [](float t) { return t == 0 ? RoomLine::Kind::Axis : RoomLine::Kind::Grid; };
  // Both steps divide their half sizes exactly and the sums stay exact in float, so x meets 0 and
  // the far edge: 4096 / 512 gives 17 lines.
  for (float x = -halfX; x <= halfX; x += step) {
    lines.push_back({{x, -halfY, 0}, {x, halfY, 0}, kind(x)});
  }
  for (float y = -halfY; y <= halfY; y += step) {
    lines.push_back({{-halfX, y, 0}, {halfX, y, 0}, kind(y)});
  }
}

using namespace arena;

/// Grid lines 512 apart across the arena's floor, each reaching the walls and corner walls.
void addArenaFloorGrid(std::vector<RoomLine>& lines) {
  constexpr float kStep = 512;
  const auto kind = [](float t) { return t == 0 ? RoomLine::Kind::Axis : RoomLine::Kind::Grid; };
  for (float x = -kSideWallX; x <= kSideWallX; x += kStep) {
    const float reach = std::min(kBackWallY, kCornerSum - std::fabs(x));
    lines.push_back({{x, -reach, 0}, {x, reach, 0}, kind(x)});
  }
  for (float y = -kBackWallY; y <= kBackWallY; y += kStep) {
    const float reach = std::min(kSideWallX, kCornerSum - std::fabs(y));
    lines.push_back({{-reach, y, 0}, {reach, y, 0}, kind(y)});
  }
}

void addEdge(std::vector<RoomLine>& lines, const Vector& from, const Vector& to) {
  lines.push_back({from, to, RoomLine::Kind::Edge});
}

/// The eight corners, in turn round the arena, of the walls at height `z` moved in by
/// `inset`: where each side wall meets a corner wall, and each corner wall a back wall.
std::array<Vector, 8> octagonCorners(float inset, float z) {
  const float x = kSideWallX - inset;
  const float y = kBackWallY - inset;
  const float sum = kCornerSum - inset * kSqrt2;
  return {{{x, -(sum - x), z},
           {x, sum - x, z},
           {sum - y, y, z},
           {-(sum - y), y, z},
           {-x, sum - x, z},
           {-x, -(sum - x), z},
           {-(sum - y), -y, z},
           {sum - y, -y, z}}};
}

/// The eight walls' line at height `z`, `inset` in from them; with `aroundGoals`, left out
/// across each goal's mouth.
void addOctagon(std::vector<RoomLine>& lines, float inset, float z, bool aroundGoals) {
  const std::array<Vector, 8> corners = octagonCorners(inset, z);
  for (std::size_t i = 0; i < corners.size(); ++i) {
    const Vector& from = corners[i];
    const Vector& to = corners[(i + 1) % corners.size()];
    const bool backWall = from.y == to.y;
    if (aroundGoals && backWall) {
      // Drawn from each corner to the post on its side.
      const float post = from.x < 0 ? -kGoalHalfWidth : kGoalHalfWidth;
      addEdge(lines, from, {post, from.y, z});
      addEdge(lines, {-post, to.y, z}, to);
    } else {
      addEdge(lines, from, to);
    }
  }
}

/// The goal whose net lies beyond y = side * kBackWallY: its frame, the goal line, and the
/// net's back, sides and roof; and the ends of the back wall's ramp beside its posts.
void addGoal(std::vector<RoomLine>& lines, float side) {
  constexpr float w = kGoalHalfWidth;
  constexpr float h = kGoalHeight;
  const float mouth = side * kBackWallY;
  const float back = side * kGoalBackY;
  addEdge(lines, {-w, mouth, 0}, {-w, mouth, h});
  addEdge(lines, {w, mouth, 0}, {w, mouth, h});
  addEdge(lines, {-w, mouth, h}, {w, mouth, h});
  addEdge(lines, {-w, mouth, 0}, {w, mouth, 0});
  addEdge(lines, {-w, back, 0}, {w, back, 0});
  addEdge(lines, {-w, back, h}, {w, back, h});
  for (const float x : {-w, w}) {
    addEdge(lines, {x, back, 0}, {x, back, h});
    addEdge(lines, {x, mouth, 0}, {x, back, 0});
    addEdge(lines, {x, mouth, h}, {x, back, h});
    addEdge(lines, {x, side * kRampStartY, 0}, {x, mouth, kRampRadius});
  }
}

/// The game's arena: the floor grid; the flat part of the walls, where the ramps end, with
/// the eight corners; the ramps' edges on floor and ceiling; the goals.
void addArena(std::vector<RoomLine>& lines) {
  addArenaFloorGrid(lines);
  addOctagon(lines, 0, kRampRadius, true);
  addOctagon(lines, 0, kCeilingZ - kRampRadius, false);
  for (const Vector& corner : octagonCorners(0, kRampRadius)) {
    addEdge(lines, corner, {corner.x, corner.y, kCeilingZ - kRampRadius});
  }
  addOctagon(lines, kRampRadius, 0, true);
  addOctagon(lines, kRampRadius, kCeilingZ, false);
  addGoal(lines, 1);
  addGoal(lines, -1);
}

}  // namespace

std::vector<RoomLine> roomLines(WorldShape shape) {
  std::vector<RoomLine> lines;
  if (shape == WorldShape::Open) {
    addFloorGrid(lines, 6000, 6000, 500);
    return lines;
  }
  if (shape == WorldShape::Arena) {
    addArena(lines);
    return lines;
  }
  constexpr float kHalfZ = BallPhysics::kCeilingZ / 2;
  addFloorGrid(lines, BallPhysics::kSideWallX, BallPhysics::kBackWallY, 512);
  constexpr Vector kCenter{0, 0, kHalfZ};
  constexpr Vector kHalf{BallPhysics::kSideWallX, BallPhysics::kBackWallY, kHalfZ};
  for (const auto& [a, b] : kBoxEdges) {
    lines.push_back(
        {boxCorner(kCenter, kHalf, a), boxCorner(kCenter, kHalf, b), RoomLine::Kind::Edge});
  }
  return lines;
}

}  // namespace tolvek_sim
