// A pixel position on a canvas, or a canvas's size.
#pragma once

#include <cstdint>

/// A pixel position on a canvas, or a canvas size (width in x, height in y). x grows to the
/// right, y downwards; (0, 0) is the top-left pixel. Either may lie off the canvas.
struct Vector2 {
  std::int32_t x = 0;  ///< column, or width
  std::int32_t y = 0;  ///< row, or height

  friend bool operator==(const Vector2&, const Vector2&) = default;
};
