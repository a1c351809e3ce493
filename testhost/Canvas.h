// The host's canvas of a drawn frame: its size, its camera, and the lines drawables drew on it.
#pragma once

#include <vector>

#include "host/Canvas.h"
#include "testhost/Color.h"
#include "testhost/Projection.h"

namespace testhost {

class Trace;

/// A line as a drawable handed it to the canvas.
struct DrawnLine {
  Vector2 from;  ///< first end, in pixels
  Vector2 to;    ///< second end
  Color color;   ///< the colour set when it was drawn

  friend bool operator==(const DrawnLine&, const DrawnLine&) = default;
};

/// The canvas of a drawn frame: its size, its camera and the lines drawn on it.
class Canvas final : public host::Canvas {
 public:
  /// A fresh canvas seen through `projection`, which must outlive it.
  Canvas(Vector2 size, const Projection& projection) : size_(size), projection_(&projection) {}

  /// Records every call a drawable makes, from now on; null records nothing.
  void setTrace(Trace* trace) { trace_ = trace; }

  /// Makes the canvas fresh for the next frame: no lines, opaque white. Keeps the storage.
  void clear();
  void resize(Vector2 size) { size_ = size; }

  Vector2 size() const { return size_; }
  const std::vector<DrawnLine>& lines() const { return lines_; }

  Vector2 GetSize() override;
  void SetColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                std::uint8_t alpha) override;
  Vector2 Project(Vector point) override;
  void DrawLine(Vector2 from, Vector2 to) override;

 private:
  Vector2 size_;
  const Projection* projection_;
  Trace* trace_ = nullptr;
  Color color_;
  std::vector<DrawnLine> lines_;
};

}  // namespace testhost
