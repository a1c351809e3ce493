#pragma once

#include <string>
#include <vector>

#include "host/Vector.h"
#include "testhost/Camera.h"
#include "testhost/Canvas.h"
#include "testhost/World.h"
#include "tolvek-sim/world/BallPhysics.h"

namespace tolvek_sim {

/// What one picture of the session shows.
struct PictureContent {
  Vector2 canvasSize;                      ///< the picture's size in pixels
  const testhost::Camera* camera;          ///< how the world is seen
  const testhost::World* world;            ///< the car and the ball
  const BallPhysics* physics;              ///< the ball's size and its room
  std::vector<testhost::DrawnLine> lines;  ///< the plug-in's lines of the frame, as drawn
  std::vector<Vector> ballPath;            ///< where the ball has been, oldest first
  std::vector<Vector> bounces;             ///< where the plug-in sent the ball off anew
  std::vector<std::string> legend;         ///< lines of text for the corner
};

/// How far beyond the canvas, in pixels, a picture's lines may reach: each is cut where it
/// leaves the canvas and this margin around it, so every coordinate written stays finite
/// and small.
inline constexpr double kPictureMargin = 64;

/// The picture as SVG: the room (floor grid, and the arena's edges) in perspective, the car,
/// the ball's path with a mark at each bounce, the plug-in's lines where and in the colour
/// drawn, and the legend. World lines are cut at the camera's near plane (what lies wholly
/// behind it is left out) and all lines at the margin; the ball is a circle of 1 pixel up to
/// the canvas's larger side in radius, left out behind the camera.
std::string svgPicture(const PictureContent& content);

}  // namespace tolvek_sim
