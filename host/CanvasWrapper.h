// The plug-in's handle to the canvas of the frame being drawn.
#pragma once

#include <cstdint>

#include "host/Canvas.h"

/// A handle to the canvas of the frame being drawn (see host::Canvas for the contract).
class CanvasWrapper {
 public:
  /// Made by the host, for the frame it is drawing.
  explicit CanvasWrapper(host::Canvas& canvas) : canvas_(&canvas) {}

  Vector2 GetSize() const { return canvas_->GetSize(); }
  void SetColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t alpha) const {
    canvas_->SetColor(red, green, blue, alpha);
  }
  Vector2 Project(Vector point) const { return canvas_->Project(point); }
  void DrawLine(Vector2 from, Vector2 to) const { canvas_->DrawLine(from, to); }

 private:
  host::Canvas* canvas_;
};
