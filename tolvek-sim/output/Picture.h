// A picture of the session as SVG: the plug-in's lines over the world, the ball's path, a legend.
#pragma once

#include <string>
#include <vector>

#include "host/Vector.h"
#include "testhost/Camera.h"
#include "testhost/Canvas.h"
#include "testhost/World.h"
#include "tolvek-sim/physics/BallPhysics.h"
#include "tolvek-sim/recording/Recording.h"

namespace tolvek_sim {

/// What one picture of the session shows.
struct PictureContent {
  Vector2 canvasSize;                      ///< the picture's size in pixels
  const testhost::Camera* camera;          ///< how the world is seen
  const testhost::World* world;            ///< the car and the ball
  const BallPhysics* physics;              ///< the ball's size and its room
  std::vector<testhost::DrawnLine> lines;  ///< the plug-in's lines of the frame, as drawn
  const Recording* recording;              ///< where the ball has been and bounced; or null
  std::vector<std::string> legend;         ///< lines of text for the corner
};

/// How far beyond the canvas, in pixels, a picture's lines may reach: each is cut where it
/// leaves the canvas and this margin around it, so every coordinate written stays finite
/// and small.
inline constexpr double kPictureMargin = 64;

/// The picture as SVG, the scene of Scene.h as the replay page draws it too: the room (floor
/// grid, and the arena's edges) in perspective, the car, the ball's path as the recording's
/// frames have it, broken where a ball was put down, and on to the ball now, a ring at each
/// bounce (off the box, off the room), the plug-in's lines where and in the colour drawn, and
/// the legend. World lines are cut at the camera's near plane (what lies wholly behind it is
/// left out) and all lines at the margin; the ball is a circle of the least ball radius up
/// to the canvas's larger side in radius, left out behind the camera.
std::string svgPicture(const PictureContent& content);

}  // namespace tolvek_sim
