// What one drawn frame shows, and the JSON message it is to a live page.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "host/Vector.h"
#include "host/Vector2.h"
#include "testhost/Camera.h"
#include "testhost/Canvas.h"
#include "tolvek-sim/live/FixedText.h"
#include "tolvek-sim/physics/BallPhysics.h"
#include "tolvek-sim/recording/ProjectedBounds.h"

namespace tolvek_sim {

/// A bounce of the ball since the frame before, for the page's rings.
struct FrameBounce {
  std::uint8_t kinds;  ///< bit 0: off the box; the others: the room's Surface bits
  Vector at;           ///< where the ball was
};

/// What one drawn frame shows, as the session holds it; nothing is copied.
struct LiveFrame {
  std::int64_t tick;                              ///< ticks completed
  std::int64_t frame;                             ///< frames drawn so far
  const testhost::Camera* camera;                 ///< how the world is seen
  Vector2 canvas;                                 ///< the canvas's size, in pixels
  WorldShape shape;                               ///< the room
  float ballRadius;                               ///< in world units
  const std::vector<testhost::DrawnLine>* lines;  ///< the plug-in's, in the canvas's pixels
  const Vector* ball;                             ///< the first ball, or null
  const Vector* spin;                             ///< its spin, rad/s; null with no ball
  const Vector* car;                              ///< the car, or null
  const PointBounds* box;                         ///< what the plug-in projected: the box
  std::int64_t bounces;                           ///< velocities the plug-in changed so far
  std::int64_t ballsPlaced;       ///< balls put down so far: a new one breaks the path
  const FrameBounce* newBounces;  ///< the bounces since the frame before
  std::size_t newBounceCount;
};

/// Writes frame messages for the page into room reserved once: writing one allocates
/// nothing. A frame of more lines or colours than fit keeps the first, and says so
/// ("cut": true).
///   {"type":"frame","tick":T,"frame":F,"view":{"canvas":[W,H],"eye":[..],"target":[..],
///    "fov":D,"forward":[..],"right":[..],"up":[..],"focal":F,"world":"arena","radius":R},
///    "lines":[x1,y1,x2,y2,colour,...],"palette":["rgba(r,g,b,a)",...],"ball":[x,y,z]|null,
///    "car":[x,y,z]|null,"box":[minX,minY,minZ,maxX,maxY,maxZ]|null,"bounces":N,
///    "ballsPlaced":N,"newBounces":[kinds,x,y,z,...],"cut":false}
class FrameWriter {
 public:
  /// The most bytes a frame message takes.
  static constexpr std::size_t kCapacity = 1 << 20;
  /// The most colours of the plug-in's lines in one frame.
  static constexpr std::size_t kMaxColors = 64;

  FrameWriter() : text_(kCapacity) {}

  /// The message of `frame`, valid until the next write.
  std::string_view write(const LiveFrame& frame);

 private:
  // Each appends a value as JSON: a whole number, a float as the trace writes it, a double
  // in full, a point as [x,y,z], a camera axis as a field, a point or null.
  /// The frame's camera, canvas and world, as the viewer takes a view.
  void view(const LiveFrame& frame);
  /// The plug-in's lines with their palette indices; false when some were left out (too
  /// many colours or no room).
  bool lines(const LiveFrame& frame);
  void palette();
  void box(const PointBounds* bounds);
  void newBounces(const LiveFrame& frame);
  void integer(std::int64_t value);
  void number(float value);
  void precise(double value);
  void vector(const Vector& v);
  void axis(const char* key, const testhost::Camera::Axis3& a);
  void maybeVector(const Vector* v);
  /// The palette index of `color`, added when new; kMaxColors when the palette is full.
  std::size_t colorIndex(const testhost::Color& color);

  FixedText text_;                                     ///< the message being written
  std::array<testhost::Color, kMaxColors> palette_{};  ///< the frame's colours so far
  std::size_t colors_ = 0;                             ///< how many of palette_ hold one
};

}  // namespace tolvek_sim
