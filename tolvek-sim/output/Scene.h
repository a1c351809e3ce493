// The scene that the picture and the replay page both draw: its colours, sizes and geometry.
#pragma once

#include <array>
#include <cstddef>

#include "box/BoxEdges.h"
#include "host/Vector.h"
#include "testhost/Camera.h"
#include "tolvek-sim/physics/RoomLines.h"

/// The scene that the picture (Picture.cpp, SVG) and the replay page (page/viewer.js, from
/// the `scene` object of its data) both draw: its colours, sizes and geometry, held here
/// once so that the two draw the same thing.
namespace tolvek_sim::scene {

/// How a kind of line is drawn.
struct LineStyle {
  const char* color;  ///< as CSS and SVG read it
  double width;       ///< in pixels
};

/// Behind everything, and the outline that keeps the picture's legend readable over lines.
inline constexpr const char* kBackground = "#1b2230";
/// The ball, drawn see-through so that the lines behind it show.
inline constexpr const char* kBallColor = "#f0a63a";
/// How opaque the ball is, from 0 to 1.
inline constexpr double kBallOpacity = 0.85;
/// The ball's path so far.
inline constexpr LineStyle kTrail{kBallColor, 1.5};
/// The car's wire frame.
inline constexpr LineStyle kCar{"#4da3ff", 2};
/// The ring where the plug-in gave the ball a velocity.
inline constexpr LineStyle kBoxBounce{"#ff5d5d", 2};
/// The ring where the ball bounced off the floor, a wall or the ceiling.
inline constexpr LineStyle kRoomBounce{"#4dd0c8", 2};
/// The radius of a bounce's ring, in pixels.
inline constexpr double kRingRadius = 6;
/// The room's lines, by RoomLine::Kind: the floor grid, its lines through the origin, and
/// the arena's edges.
inline constexpr std::array<LineStyle, 3> kRoomStyles{
    {{"#313b4f", 1}, {"#56627a", 1.5}, {"#7d8db0", 2}}};
static_assert(static_cast<std::size_t>(RoomLine::Kind::Edge) + 1 == kRoomStyles.size());
/// The width of the plug-in's lines, which it draws in colours of its own.
inline constexpr double kPluginLineWidth = 1.5;

/// Half the size of the box that stands for the car, about the game car's.
inline constexpr Vector kCarHalfSize{60, 42, 18};
/// World lines are cut, and points left out, nearer than this depth in view space.
inline constexpr double kNearDepth = testhost::Camera::kNearDepth;
/// The ball's least radius on the picture, in pixels: a ball far off stays a dot two pixels
/// across, the smallest that still reads as round, rather than vanishing.
inline constexpr double kLeastBallRadius = 1;

/// What each colour stands for, in the key of the picture (`name`) and of the page
/// (`meaning`).
struct KeyEntry {
  const char* color;
  const char* name;     ///< a few words
  const char* meaning;  ///< a sentence
};
inline constexpr std::array<KeyEntry, 7> kKey{{
    {"#ffffff", "the plug-in's lines: the box",
     "the plug-in's lines, in the colour it drew them: the box is white"},
    {kBallColor, "the ball and its path", "the ball, and its trail so far"},
    {kBoxBounce.color, "a bounce off the box",
     "a bounce off the box: the plug-in gave the ball a velocity"},
    {kRoomBounce.color, "a bounce off the room", "a bounce off the floor, a wall or the ceiling"},
    {kCar.color, "the car", "the car"},
    {kRoomStyles[1].color, "the floor grid",
     "the floor grid; its lines through the origin are brighter"},
    {kRoomStyles[2].color, "the arena's edges",
     "the arena's edges, where its walls, floor and ceiling meet"},
}};

/// The colours of the world's axes, X, Y and Z, in the picture's axis marker and the plots.
inline constexpr std::array<const char*, 3> kAxisColors{"#ff6b6b", "#7bd88f", "#5aa9ff"};

/// How the room's lines of `kind` are drawn.
inline const LineStyle& roomStyle(RoomLine::Kind kind) {
  return kRoomStyles[static_cast<std::size_t>(kind)];
}

/// The bit of a corner's number that puts the corner on the high side of X, of Y and of Z,
/// read off boxCorner itself, so that whoever numbers corners by these bits numbers them
/// as box/BoxEdges.h does.
inline std::array<int, 3> cornerBits() {
  const BoxBounds unit = boxBounds({0, 0, 0}, {1, 1, 1});
  std::array<int, 3> bits{};
  for (int bit = 1; bit < 8; bit <<= 1) {
    const Vector corner = boxCorner(unit, bit);
    if (corner.x > 0) bits[0] = bit;
    if (corner.y > 0) bits[1] = bit;
    if (corner.z > 0) bits[2] = bit;
  }
  return bits;
}

}  // namespace tolvek_sim::scene
