// The canvas of one drawn frame as the host offers it: size, colour, projection and lines.
#pragma once

#include <cstdint>

#include "host/Vector.h"
#include "host/Vector2.h"

namespace host {

/// The canvas of one drawn frame, as a drawable reaches it.
///
/// Who calls: a drawable, through CanvasWrapper, during the call in which the host handed it
/// the canvas; never afterwards.
/// What the host guarantees: the colour set applies to every later line of the frame,
/// through any copy of the handle; lines are drawn whole, wherever their ends lie; no
/// operation throws or allocates.
class Canvas {
 public:
  /// Width (x) and height (y) in pixels.
  virtual Vector2 GetSize() = 0;

  /// Colour of the lines drawn after it: red, green, blue, alpha.
  virtual void SetColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                        std::uint8_t alpha) = 0;

  /// Pixel position of a world point as the frame's camera sees it; it may lie off the
  /// canvas, and a point behind the camera lies off it in both x and y.
  virtual Vector2 Project(Vector point) = 0;

  /// Draws a line between two pixel positions in the current colour.
  virtual void DrawLine(Vector2 from, Vector2 to) = 0;

 protected:
  ~Canvas() = default;
};

}  // namespace host
