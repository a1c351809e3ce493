#include "tolvek-sim/output/Picture.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <sstream>
#include <utility>

#include "box/BoxEdges.h"
#include "testhost/NumberText.h"
#include "tolvek-sim/text/Text.h"
#include "tolvek-sim/world/RoomLines.h"

namespace tolvek_sim {

namespace {

/// The picture's background, also the outline that keeps the legend readable over lines.
constexpr const char* kBackground = "#1b2230";

using Pixel = testhost::Camera::Pixel;
using View = testhost::Camera::Axis3;

bool finite(const View& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

/// A segment on the picture, with whether each end was cut short.
struct Segment {
  Pixel from, to;
  bool fromCut = false;  ///< `from` is where the segment was cut, not its first end
  bool toCut = false;    ///< `to` is where it was cut, not its second end
};

/// The part of the view-space segment a-b in front of the near plane; false when none is.
bool clipToNearPlane(View& a, View& b, bool& aCut, bool& bCut) {
  constexpr double near = testhost::Camera::kNearDepth;
  if (!finite(a) || !finite(b) || (a.z < near && b.z < near)) return false;
  const auto cut = [&](View& behind, const View& front) {
    const double t = (near - behind.z) / (front.z - behind.z);
    behind = {behind.x + (front.x - behind.x) * t, behind.y + (front.y - behind.y) * t, near};
  };
  aCut = a.z < near;
  bCut = b.z < near;
  if (aCut) cut(a, b);
  if (bCut) cut(b, a);
  return true;
}

class SvgWriter {
 public:
  explicit SvgWriter(const PictureContent& content)
      : c_(content),
        bounds_{-kPictureMargin, -kPictureMargin, content.canvasSize.x + kPictureMargin,
                content.canvasSize.y + kPictureMargin} {}

  std::string write() {
    const Vector2 size = c_.canvasSize;
    out_ << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << size.x << "\" height=\""
         << size.y << "\" viewBox=\"0 0 " << size.x << ' ' << size.y << "\">\n"
         << "<rect width=\"100%\" height=\"100%\" fill=\"" << kBackground << "\"/>\n";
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
  /// The area written to: the canvas and a margin around it.
  struct Bounds {
    double left, top, right, bottom;
  };

  static int rounded(double coordinate) { return static_cast<int>(std::floor(coordinate + 0.5)); }

  bool inBounds(const Pixel& p) const {
    return p.x >= bounds_.left && p.x <= bounds_.right && p.y >= bounds_.top &&
           p.y <= bounds_.bottom;
  }

  /// Cuts the segment to the bounds (Liang and Barsky); false when none of it lies inside.
  bool clipToBounds(Segment& s) const {
    const double dx = s.to.x - s.from.x;
    const double dy = s.to.y - s.from.y;
    double enter = 0;
    double leave = 1;
    // Each edge as p * t <= q for the points from + t * (to - from) inside it.
    const std::pair<double, double> edges[] = {{-dx, s.from.x - bounds_.left},
                                               {dx, bounds_.right - s.from.x},
                                               {-dy, s.from.y - bounds_.top},
                                               {dy, bounds_.bottom - s.from.y}};
    for (const auto& [p, q] : edges) {
      if (p == 0) {
        if (q < 0) return false;
        continue;
      }
      const double t = q / p;
      if (p < 0) {
        enter = std::max(enter, t);
      } else {
        leave = std::min(leave, t);
      }
    }
    if (enter > leave) return false;
    const Pixel from = s.from;
    if (enter > 0) s.from = {from.x + dx * enter, from.y + dy * enter};
    if (leave < 1) s.to = {from.x + dx * leave, from.y + dy * leave};
    s.fromCut = s.fromCut || enter > 0;
    s.toCut = s.toCut || leave < 1;
    return true;
  }

  /// The part of the world segment a-b that the picture shows, or nothing.
  std::optional<Segment> worldSegment(const Vector& a, const Vector& b) const {
    View va = c_.camera->viewOf(a);
    View vb = c_.camera->viewOf(b);
    Segment s;
    if (!clipToNearPlane(va, vb, s.fromCut, s.toCut)) return std::nullopt;
    s.from = c_.camera->pixelOf(va, c_.canvasSize);
    s.to = c_.camera->pixelOf(vb, c_.canvasSize);
    if (!clipToBounds(s)) return std::nullopt;
    return s;
  }

  void line(const Segment& s, const char* style) {
    out_ << "<line x1=\"" << rounded(s.from.x) << "\" y1=\"" << rounded(s.from.y) << "\" x2=\""
         << rounded(s.to.x) << "\" y2=\"" << rounded(s.to.y) << "\" " << style << "/>\n";
  }

  void worldLine(const Vector& a, const Vector& b, const char* style) {
    if (const std::optional<Segment> s = worldSegment(a, b)) line(*s, style);
  }

  /// Where a world point lands, when it is in front of the camera and within the bounds.
  std::optional<Pixel> worldPoint(const Vector& point) const {
    const View view = c_.camera->viewOf(point);
    if (!finite(view) || view.z < testhost::Camera::kNearDepth) return std::nullopt;
    const Pixel p = c_.camera->pixelOf(view, c_.canvasSize);
    if (!inBounds(p)) return std::nullopt;
    return p;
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

  /// The path as polylines: one runs on while each piece joins the last, uncut.
  void ballPath() {
    out_ << "<g id=\"ball-path\" fill=\"none\" stroke=\"#f0a63a\" stroke-width=\"1.5\">\n";
    const std::vector<Vector>& path = c_.ballPath;
    bool open = false;
    const auto close = [&] {
      if (open) out_ << "\"/>\n";
      open = false;
    };
    for (std::size_t i = 1; i < path.size(); ++i) {
      const std::optional<Segment> s = worldSegment(path[i - 1], path[i]);
      if (!s) {
        close();
        continue;
      }
      if (!open || s->fromCut) {
        close();
        out_ << "<polyline points=\"" << rounded(s->from.x) << ',' << rounded(s->from.y);
        open = true;
      }
      out_ << ' ' << rounded(s->to.x) << ',' << rounded(s->to.y);
      if (s->toCut) close();
    }
    close();
    for (const Vector& point : c_.bounces) {
      if (const std::optional<Pixel> p = worldPoint(point)) {
        out_ << "<circle cx=\"" << rounded(p->x) << "\" cy=\"" << rounded(p->y)
             << "\" r=\"6\" fill=\"none\" stroke=\"#ff5d5d\" stroke-width=\"2\"/>\n";
      }
    }
    out_ << "</g>\n";
  }

  /// The ball at its size in perspective, at least a pixel and at most the canvas across.
  void ball(const Vector& at) {
    const View view = c_.camera->viewOf(at);
    if (!finite(view) || view.z < testhost::Camera::kNearDepth) return;
    const Pixel p = c_.camera->pixelOf(view, c_.canvasSize);
    const double largest = std::max({1, c_.canvasSize.x, c_.canvasSize.y});
    const double radius = std::clamp(
        c_.physics->ballRadius * c_.camera->pixelsPerUnit(view.z, c_.canvasSize), 1.0, largest);
    if (p.x + radius < bounds_.left || p.x - radius > bounds_.right || p.y + radius < bounds_.top ||
        p.y - radius > bounds_.bottom) {
      return;
    }
    out_ << "<circle id=\"ball\" cx=\"" << rounded(p.x) << "\" cy=\"" << rounded(p.y) << "\" r=\""
         << testhost::floatText(static_cast<float>(radius))
         << "\" fill=\"#f0a63a\" fill-opacity=\"0.85\"/>\n";
  }

  void pluginLines() {
    out_ << "<g id=\"plugin-lines\" stroke-width=\"1.5\">\n";
    for (const testhost::DrawnLine& drawn : c_.lines) {
      Segment s{{static_cast<double>(drawn.from.x), static_cast<double>(drawn.from.y)},
                {static_cast<double>(drawn.to.x), static_cast<double>(drawn.to.y)}};
      if (!clipToBounds(s)) continue;
      out_ << "<line x1=\"" << rounded(s.from.x) << "\" y1=\"" << rounded(s.from.y) << "\" x2=\""
           << rounded(s.to.x) << "\" y2=\"" << rounded(s.to.y) << "\" stroke=\"rgb("
           << int{drawn.color.red} << ',' << int{drawn.color.green} << ',' << int{drawn.color.blue}
           << ")\" stroke-opacity=\"" << testhost::floatText(drawn.color.alpha / 255.0f)
           << "\"/>\n";
    }
    out_ << "</g>\n";
  }

  void legend() {
    out_ << "<g id=\"legend\" font-family=\"monospace\" font-size=\"13\" fill=\"#d8dee9\" stroke=\""
         << kBackground << "\" stroke-width=\"3\" paint-order=\"stroke\">\n";
    int y = 20;
    for (const std::string& line : c_.legend) {
      out_ << "<text x=\"12\" y=\"" << y << "\">" << escapedMarkup(line) << "</text>\n";
      y += 17;
    }
    out_ << "</g>\n";
  }

  const PictureContent& c_;
  const Bounds bounds_;
  std::ostringstream out_;
};

}  // namespace

std::string svgPicture(const PictureContent& content) { return SvgWriter(content).write(); }

}  // namespace tolvek_sim
