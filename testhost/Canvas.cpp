// The canvas's calls answered from its size and camera, each line kept and each call traced.
#include "testhost/Canvas.h"

#include "testhost/Trace.h"

namespace testhost {

// The size, projection and trace stay as they are; only what a drawable changed is reset.
void Canvas::clear() {
  lines_.clear();
  color_ = Color{};
}

Vector2 Canvas::GetSize() {
  if (trace_) trace_->call("GetSize").field("value", size_);
  return size_;
}

void Canvas::SetColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t alpha) {
  color_ = {red, green, blue, alpha};
  if (trace_) trace_->call("SetColor").field("value", color_);
}

Vector2 Canvas::Project(Vector point) {
  const Vector2 value = projection_->project(point, size_);
  if (trace_) trace_->call("Project").field("point", point).field("value", value);
  return value;
}

void Canvas::DrawLine(Vector2 from, Vector2 to) {
  if (trace_) trace_->call("DrawLine").field("from", from).field("to", to);
  lines_.push_back({from, to, color_});
}

}  // namespace testhost
