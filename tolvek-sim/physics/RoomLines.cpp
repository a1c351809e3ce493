// The room's lines laid out: a floor grid out from the origin, and the arena's edges.
#include "tolvek-sim/physics/RoomLines.h"

#include "box/BoxEdges.h"

namespace tolvek_sim {

namespace {

/// Grid lines across a floor reaching `halfX` and `halfY` from the origin, `step` apart.
void addFloorGrid(std::vector<RoomLine>& lines, float halfX, float halfY, float step) {
  const auto kind = [](float t) { return t == 0 ? RoomLine::Kind::Axis : RoomLine::Kind::Grid; };
  for (float x = -halfX; x <= halfX; x += step) {
    lines.push_back({{x, -halfY, 0}, {x, halfY, 0}, kind(x)});
  }
  for (float y = -halfY; y <= halfY; y += step) {
    lines.push_back({{-halfX, y, 0}, {halfX, y, 0}, kind(y)});
  }
}

}  // namespace

std::vector<RoomLine> roomLines(WorldShape shape) {
  std::vector<RoomLine> lines;
  if (shape == WorldShape::Open) {
    addFloorGrid(lines, 6000, 6000, 500);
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
