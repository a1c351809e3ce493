// A frame's message written as JSON in its reserved room, each line of the plug-in in its share.
#include "tolvek-sim/live/FrameMessage.h"

#include <charconv>

#include "support/JsonText.h"

namespace tolvek_sim {

namespace {

/// The most bytes one line of the plug-in takes in the message, with room for the end.
constexpr std::size_t kLineRoom = 4 * 12 + 4;
/// Room kept for everything after the lines.
constexpr std::size_t kTailRoom = 8 * 1024;

}  // namespace

void FrameWriter::integer(std::int64_t value) {
  char digits[support::kMaxJsonIntegerLength];
  text_.append(digits, static_cast<std::size_t>(support::writeJsonInteger(digits, value) - digits));
}

void FrameWriter::number(float value) {
  char digits[support::kMaxJsonNumberLength];
  const char* end = support::writeJsonNumber(digits, value);
  // A value with no JSON form becomes null, so a list of numbers keeps its positions.
  if (end == nullptr) {
    text_.append("null");
    return;
  }
  text_.append(digits, static_cast<std::size_t>(end - digits));
}

// Without a precision, to_chars gives the shortest digits that read back as the same double, at
// most 24 characters, so 32 are enough.
void FrameWriter::precise(double value) {
  char digits[32];
  text_.append(digits, static_cast<std::size_t>(
                           std::to_chars(digits, digits + sizeof digits, value).ptr - digits));
}

void FrameWriter::vector(const Vector& v) {
  text_.append('[');
  number(v.x);
  text_.append(',');
  number(v.y);
  text_.append(',');
  number(v.z);
  text_.append(']');
}

void FrameWriter::maybeVector(const Vector* v) {
  if (v == nullptr) {
    text_.append("null");
  } else {
    vector(*v);
  }
}

// Starts with a comma, so it must follow another field of the same object. The key is written
// without escaping.
void FrameWriter::axis(const char* key, const testhost::Camera::Axis3& a) {
  text_.append(",\"");
  text_.append(key);
  text_.append("\":[");
  precise(a.x);
  text_.append(',');
  precise(a.y);
  text_.append(',');
  precise(a.z);
  text_.append(']');
}

// Finds the colour by all four channels, alpha included, and otherwise adds it at the end, so
// indices follow the order of first use within the frame.
std::size_t FrameWriter::colorIndex(const testhost::Color& color) {
  for (std::size_t i = 0; i < colors_; ++i) {
    const testhost::Color& known = palette_[i];
    if (known.red == color.red && known.green == color.green && known.blue == color.blue &&
        known.alpha == color.alpha) {
      return i;
    }
  }
  // Tested only after the search, so a full palette still serves the colours it already holds.
  if (colors_ == kMaxColors) return kMaxColors;
  palette_[colors_] = color;
  return colors_++;
}

std::string_view FrameWriter::write(const LiveFrame& frame) {
  text_.clear();
  // Palette indices count within one message, so the colours of the previous frame are dropped
  // along with its text.
  colors_ = 0;
  text_.append("{\"type\":\"frame\",\"tick\":");
  integer(frame.tick);
  text_.append(",\"frame\":");
  integer(frame.frame);
  view(frame);
  text_.append(",\"lines\":[");
  // The lines must be written before the palette, since writing them is what fills it. The result
  // is held back because the "cut" field comes last.
  const bool cut = !lines(frame);
  text_.append("],\"palette\":[");
  palette();
  text_.append("],\"ball\":");
  maybeVector(frame.ball);
  text_.append(",\"spin\":");
  maybeVector(frame.spin);
  text_.append(",\"car\":");
  maybeVector(frame.car);
  text_.append(",\"box\":");
  box(frame.box);
  text_.append(",\"bounces\":");
  integer(frame.bounces);
  text_.append(",\"ballsPlaced\":");
  integer(frame.ballsPlaced);
  text_.append(",\"newBounces\":[");
  newBounces(frame);
  text_.append("],\"cut\":");
  text_.append(cut ? "true}" : "false}");
  return text_.view();
}

void FrameWriter::view(const LiveFrame& frame) {
  const testhost::Camera& camera = *frame.camera;
  text_.append(",\"view\":{\"canvas\":[");
  integer(frame.canvas.x);
  text_.append(',');
  integer(frame.canvas.y);
  text_.append("],\"eye\":");
  vector(camera.eye());
  text_.append(",\"target\":");
  vector(camera.target());
  text_.append(",\"fov\":");
  precise(camera.fovDegrees());
  axis("forward", camera.forward());
  axis("right", camera.right());
  axis("up", camera.up());
  text_.append(",\"focal\":");
  precise(camera.focal());
  text_.append(",\"world\":\"");
  // The shape's name goes in without escaping, so it must hold no quote or backslash.
  text_.append(worldShapeName(frame.shape));
  text_.append("\",\"radius\":");
  number(frame.ballRadius);
  text_.append("}");
}

// Stops at the first line that does not fit and leaves out all after it, even those whose colour
// is already known, so the page gets an unbroken run from the start.
bool FrameWriter::lines(const LiveFrame& frame) {
  bool first = true;
  for (const testhost::DrawnLine& line : *frame.lines) {
    const std::size_t color = colorIndex(line.color);
    // Checked before anything of the line is written, so the array never ends in half a line. Four
    // coordinates of up to 11 characters with their commas take 48 bytes, and a leading comma and
    // a two-digit index make 51, within kLineRoom. The tail room keeps space for the fields that
    // follow the lines.
    if (color == kMaxColors || text_.room() < kLineRoom + kTailRoom) return false;
    if (!first) text_.append(',');
    first = false;
    // Lines are flattened to five numbers each: one from (10,20) to (30,40) in the first colour
    // gives 10,20,30,40,0.
    for (const std::int32_t value : {line.from.x, line.from.y, line.to.x, line.to.y}) {
      integer(value);
      text_.append(',');
    }
    integer(static_cast<std::int64_t>(color));
  }
  return true;
}

void FrameWriter::palette() {
  for (std::size_t i = 0; i < colors_; ++i) {
    const testhost::Color& c = palette_[i];
    if (i > 0) text_.append(',');
    text_.append("\"rgba(");
    integer(c.red);
    text_.append(',');
    integer(c.green);
    text_.append(',');
    integer(c.blue);
    text_.append(',');
    // Alpha goes from 0..255 to the 0..1 that CSS rgba() takes, so 255 becomes 1; the other
    // channels stay whole numbers.
    number(static_cast<float>(c.alpha) / 255.0f);
    text_.append(")\"");
  }
}

void FrameWriter::box(const PointBounds* bounds) {
  // Bounds that hold no point are sent as null, just like missing ones, so the page has one case
  // to handle.
  if (bounds == nullptr || bounds->empty()) {
    text_.append("null");
    return;
  }
  text_.append('[');
  bool first = true;
  for (const float value :
       {bounds->min.x, bounds->min.y, bounds->min.z, bounds->max.x, bounds->max.y, bounds->max.z}) {
    if (!first) text_.append(',');
    first = false;
    number(value);
  }
  text_.append(']');
}

// Writes four numbers for each bounce in one flat list, so a page reads it in steps of four; with
// no bounces the list stays empty.
void FrameWriter::newBounces(const LiveFrame& frame) {
  for (std::size_t i = 0; i < frame.newBounceCount; ++i) {
    const FrameBounce& bounce = frame.newBounces[i];
    if (i > 0) text_.append(',');
    integer(bounce.kinds);
    text_.append(',');
    number(bounce.at.x);
    text_.append(',');
    number(bounce.at.y);
    text_.append(',');
    number(bounce.at.z);
  }
}

}  // namespace tolvek_sim
