/*
 * Draws one frame of the simulated world as SVG text. World geometry (the room, the car, the ball
 * and its path) goes through the camera to canvas coordinates, while the plug-in's lines are
 * already in canvas coordinates and are copied as they are. SVG paints later elements over earlier
 * ones, so the order of the calls in write() decides what covers what. Each part appends to the
 * same output stream, so a writer serves for one picture.
 */
#include "tolvek-sim/Picture.h"

#include <array>
#include <cmath>
#include <sstream>
#include <utility>

#include "box/BoxEdges.h"
#include "testhost/NumberText.h"
#include "tolvek-sim/RoomLines.h"
#include "tolvek-sim/Text.h"

namespace tolvek_sim {

namespace {

/// A segment between two world points, cut to the part in front of the camera; false when
/// none of it is.
bool clipToView(const testhost::Camera& camera, Vector& a, Vector& b) {
  // The limit is twice the camera's near depth, the same one visible() uses, so lines and points
  // vanish at the same distance.
  const double near = testhost::Camera::kNearDepth * 2;
  const double da = camera.depth(a);
  const double db = camera.depth(b);
  if (da < near && db < near) return false;
  // Moves the near end along the segment to the limit depth. With the limit at 1, an end at depth
  // -3 and the other at 5, t is (1 + 3) / (5 + 3) = 0.5, the midpoint.
  const auto cut = [&](Vector& behind, const Vector& front, double dBehind, double dFront) {
    const auto t = static_cast<float>((near - dBehind) / (dFront - dBehind));
    behind = {behind.x + (front.x - behind.x) * t, behind.y + (front.y - behind.y) * t,
              behind.z + (front.z - behind.z) * t};
  };
  // At most one of the two cuts applies, because the case of both ends being too near has
  // returned; so the divisor is positive.
  if (da < near) cut(a, b, da, db);
  if (db < near) cut(b, a, db, da);
  return true;
}

// Keeps a reference to the content, which must outlive the writer. The world, camera and physics
// pointers in it are used without a null check, so the caller has to set them.
class SvgWriter {
 public:
  explicit SvgWriter(const PictureContent& content) : c_(content) {}

  std::string write() {
    const Vector2 size = c_.canvasSize;
    out_ << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << size.x << "\" height=\""
         << size.y << "\" viewBox=\"0 0 " << size.x << ' ' << size.y << "\">\n"
         << "<rect width=\"100%\" height=\"100%\" fill=\"#1b2230\"/>\n";
    room();
    if (c_.world->car) car(c_.world->car->location);
    ballPath();
    if (!c_.world->balls.empty()) ball(c_.world->balls.front().location);
    pluginLines();
    legend();
    out_ << "</svg>\n";
    return out_.str();
  }

 private:
  // The ends are taken by value because clipping moves them. They are cut before projecting, since
  // a point beside or behind the camera has no meaningful place on the canvas.
  void worldLine(Vector a, Vector b, const char* style) {
    if (!clipToView(*c_.camera, a, b)) return;
    const Vector2 p = c_.camera->project(a, c_.canvasSize);
    const Vector2 q = c_.camera->project(b, c_.canvasSize);
    out_ << "<line x1=\"" << p.x << "\" y1=\"" << p.y << "\" x2=\"" << q.x << "\" y2=\"" << q.y
         << "\" " << style << "/>\n";
  }

  void room() {
    out_ << "<g id=\"room\">\n";
    for (const RoomLine& line : roomLines(c_.physics->shape)) {
      worldLine(line.from, line.to, roomLineStyle(line.kind));
    }
    out_ << "</g>\n";
  }

  static const char* roomLineStyle(RoomLine::Kind kind) {
    switch (kind) {
      case RoomLine::Kind::Axis:
        return "stroke=\"#56627a\" stroke-width=\"1.5\"";
      case RoomLine::Kind::Edge:
        return "stroke=\"#7d8db0\" stroke-width=\"2\"";
      default:
        return "stroke=\"#313b4f\" stroke-width=\"1\"";
    }
  }

  // Only the location is passed in, so the drawn box does not turn with the car.
  void car(const Vector& at) {
    // The car as a box of about its size, centred on its location.
    constexpr Vector kHalf{60, 42, 18};
    out_ << "<g id=\"car\">\n";
    for (const auto& [a, b] : kBoxEdges) {
      worldLine(boxCorner(at, kHalf, a), boxCorner(at, kHalf, b),
                "stroke=\"#4da3ff\" stroke-width=\"2\"");
    }
    out_ << "</g>\n";
  }

  bool visible(const Vector& point) const {
    return c_.camera->depth(point) >= testhost::Camera::kNearDepth * 2;
  }

  void ballPath() {
    out_ << "<g id=\"ball-path\" fill=\"none\" stroke=\"#f0a63a\" stroke-width=\"1.5\">\n";
    // Tells whether a polyline element has been started and not yet closed. A hidden point closes
    // it, so a path of two visible points, a hidden one and two more visible ones gives two
    // polylines, with no line across the gap.
    bool open = false;
    for (const Vector& point : c_.ballPath) {
      if (!visible(point)) {
        if (open) out_ << "\"/>\n";
        open = false;
        continue;
      }
      const Vector2 p = c_.camera->project(point, c_.canvasSize);
      out_ << (open ? " " : "<polyline points=\"") << p.x << ',' << p.y;
      open = true;
    }
    // Closes the last polyline; a path whose last point is hidden, or an empty one, has nothing
    // left open.
    if (open) out_ << "\"/>\n";
    for (const Vector& point : c_.bounces) {
      if (!visible(point)) continue;
      const Vector2 p = c_.camera->project(point, c_.canvasSize);
      out_ << "<circle cx=\"" << p.x << "\" cy=\"" << p.y
           << "\" r=\"6\" fill=\"none\" stroke=\"#ff5d5d\" stroke-width=\"2\"/>\n";
    }
    out_ << "</g>\n";
  }

  void ball(const Vector& at) {
    if (!visible(at)) return;
    const Vector2 p = c_.camera->project(at, c_.canvasSize);
    // The radius on the canvas is the distance between the projected centre and the projected top
    // of the ball. A centre at (400, 300) and a top at (400, 288) give 12; anything below 2 is
    // raised to 2 so that a distant ball stays visible.
    const Vector2 top =
        c_.camera->project({at.x, at.y, at.z + c_.physics->ballRadius}, c_.canvasSize);
    const double radius = std::max(2.0, std::hypot(top.x - p.x, top.y - p.y));
    out_ << "<circle id=\"ball\" cx=\"" << p.x << "\" cy=\"" << p.y << "\" r=\""
         << testhost::floatText(static_cast<float>(radius))
         << "\" fill=\"#f0a63a\" fill-opacity=\"0.85\"/>\n";
  }

  void pluginLines() {
    out_ << "<g id=\"plugin-lines\" stroke-width=\"1.5\">\n";
    for (const testhost::DrawnLine& line : c_.lines) {
      // int{...} makes each colour channel print as a number, as a character type would print as a
      // character. Opacity in SVG runs from 0 to 1, so an alpha of 51 becomes 0.2.
      out_ << "<line x1=\"" << line.from.x << "\" y1=\"" << line.from.y << "\" x2=\"" << line.to.x
           << "\" y2=\"" << line.to.y << "\" stroke=\"rgb(" << int{line.color.red} << ','
           << int{line.color.green} << ',' << int{line.color.blue} << ")\" stroke-opacity=\""
           << testhost::floatText(line.color.alpha / 255.0f) << "\"/>\n";
    }
    out_ << "</g>\n";
  }

  void legend() {
    out_ << "<g id=\"legend\" font-family=\"monospace\" font-size=\"13\" fill=\"#d8dee9\">\n";
    // Baselines are 17 units apart: 20, 37, 54 and so on.
    int y = 20;
    for (const std::string& line : c_.legend) {
      // Legend text is escaped because characters such as < and & would otherwise break the
      // markup.
      out_ << "<text x=\"12\" y=\"" << y << "\">" << escapedMarkup(line) << "</text>\n";
      y += 17;
    }
    out_ << "</g>\n";
  }

  const PictureContent& c_;
  std::ostringstream out_;
};

}  // namespace

std::string svgPicture(const PictureContent& content) { return SvgWriter(content).write(); }

}  // namespace tolvek_sim
