// The picture written as SVG: each line cut at the camera's near plane and at the canvas's margin.
#include "tolvek-sim/output/Picture.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <sstream>
#include <utility>

#include "box/BoxEdges.h"
#include "support/NumberText.h"
#include "tolvek-sim/output/Scene.h"
#include "tolvek-sim/physics/RoomLines.h"
#include "tolvek-sim/text/Text.h"

namespace tolvek_sim {

namespace {

using Pixel = testhost::Camera::Pixel;
/// A point in the camera's frame (view space).
using ViewPoint = testhost::Camera::Axis3;

bool finite(const ViewPoint& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

/// A segment on the picture, with whether each end was cut short.
struct Segment {
  Pixel from, to;
  bool fromCut = false;  ///< `from` is where the segment was cut, not its first end
  bool toCut = false;    ///< `to` is where it was cut, not its second end
};

/// The part of the view-space segment a-b in front of the near plane; false when none is.
bool clipToNearPlane(ViewPoint& a, ViewPoint& b, bool& aCut, bool& bCut) {
  constexpr double near = scene::kNearDepth;
  if (!finite(a) || !finite(b) || (a.z < near && b.z < near)) return false;
  const auto cut = [&](ViewPoint& behind, const ViewPoint& front) {
    const double t = (near - behind.z) / (front.z - behind.z);
    behind = {behind.x + (front.x - behind.x) * t, behind.y + (front.y - behind.y) * t, near};
  };
  aCut = a.z < near;
  bCut = b.z < near;
  if (aCut) cut(a, b);
  if (bCut) cut(b, a);
  return true;
}

/// A number of the scene's sizes as SVG writes it: the shortest text that reads back the same.
std::string numberText(double value) {
  char text[32];
  return {text, std::to_chars(text, text + sizeof text, value).ptr};
}

/// The attributes that draw a line in `style`.
std::string strokeOf(const scene::LineStyle& style) {
  return "stroke=\"" + std::string(style.color) + "\" stroke-width=\"" + numberText(style.width) +
         "\"";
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
         << "<rect width=\"100%\" height=\"100%\" fill=\"" << scene::kBackground << "\"/>\n";
    room();
    if (c_.world->car) car(c_.world->car->location);
    ballPath();
    if (!c_.world->balls.empty()) ball(c_.world->balls.front().location);
    pluginLines();
    legend();
    if (size.x >= kLeastForKey.x && size.y >= kLeastForKey.y) {
      key();
      axisMarker();
    }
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
    ViewPoint va = c_.camera->viewOf(a);
    ViewPoint vb = c_.camera->viewOf(b);
    Segment s;
    if (!clipToNearPlane(va, vb, s.fromCut, s.toCut)) return std::nullopt;
    s.from = c_.camera->pixelOf(va, c_.canvasSize);
    s.to = c_.camera->pixelOf(vb, c_.canvasSize);
    if (!clipToBounds(s)) return std::nullopt;
    return s;
  }

  void line(const Segment& s, const std::string& style) {
    out_ << "<line x1=\"" << rounded(s.from.x) << "\" y1=\"" << rounded(s.from.y) << "\" x2=\""
         << rounded(s.to.x) << "\" y2=\"" << rounded(s.to.y) << "\" " << style << "/>\n";
  }

  void worldLine(const Vector& a, const Vector& b, const std::string& style) {
    if (const std::optional<Segment> s = worldSegment(a, b)) line(*s, style);
  }

  /// Where a world point lands, when it is in front of the camera and within the bounds.
  std::optional<Pixel> worldPoint(const Vector& point) const {
    const ViewPoint view = c_.camera->viewOf(point);
    if (!finite(view) || view.z < scene::kNearDepth) return std::nullopt;
    const Pixel p = c_.camera->pixelOf(view, c_.canvasSize);
    if (!inBounds(p)) return std::nullopt;
    return p;
  }

  void room() {
    out_ << "<g id=\"room\">\n";
    for (const RoomLine& line : roomLines(c_.physics->shape)) {
      worldLine(line.from, line.to, strokeOf(scene::roomStyle(line.kind)));
    }
    out_ << "</g>\n";
  }

  /// The car as a box of about its size, centred on its location.
  void car(const Vector& at) {
    out_ << "<g id=\"car\">\n";
    const std::string style = strokeOf(scene::kCar);
    for (const auto& [a, b] : kBoxEdges) {
      worldLine(boxCorner(at, scene::kCarHalfSize, a), boxCorner(at, scene::kCarHalfSize, b),
                style);
    }
    out_ << "</g>\n";
  }

  /// The path as polylines, from each frame's ball to the next unless a ball was put down
  /// between them, and from the latest frame's to the ball now: one polyline runs on while
  /// each piece joins the last, uncut. Then a ring at each bounce.
  void ballPath() {
    out_ << "<g id=\"ball-path\" fill=\"none\" " << strokeOf(scene::kTrail) << ">\n";
    if (c_.recording) {
      PathWriter path(*this);
      for (const Recording::Frame& frame : c_.recording->frames()) {
        path.to(frame.state.hasBall ? &frame.state.ball : nullptr, frame.state.newBall);
      }
      const TickState since = c_.recording->sinceLatestFrame();
      if (!c_.world->balls.empty()) path.toBallNow(c_.world->balls.front().location, since.newBall);
      path.close();
      const std::string boxRing = ringOf(scene::kBoxBounce);
      const std::string roomRing = ringOf(scene::kRoomBounce);
      const auto rings = [&](const TickState& state) {
        if (state.boxBounce) ring(state.bounceAt, boxRing);
        if (state.surfaces != 0) ring(state.bounceAt, roomRing);
      };
      for (const Recording::Frame& frame : c_.recording->frames()) rings(frame.state);
      rings(since);
    }
    out_ << "</g>\n";
  }

  /// Writes the ball's path point by point.
  class PathWriter {
   public:
    explicit PathWriter(SvgWriter& svg) : svg_(svg) {}
    /// The next point, or a gap (null) where there was no ball; `newBall` breaks the path
    /// before it.
    void to(const Vector* point, bool newBall) {
      if (last_ && point && !newBall) {
        piece(*last_, *point);
      } else {
        close();
      }
      last_ = point;
    }
    /// The ball now, unless it stands where the path ends already.
    void toBallNow(const Vector& ball, bool newBall) {
      if (last_ && !newBall && *last_ == ball) return;
      to(&ball, newBall);
    }
    /// Ends the polyline being written, if any.
    void close() {
      if (open_) svg_.out_ << "\"/>\n";
      open_ = false;
    }

   private:
    /// The world segment a-b, on the polyline being written when it joins on uncut.
    void piece(const Vector& a, const Vector& b) {
      const std::optional<Segment> s = svg_.worldSegment(a, b);
      if (!s) {
        close();
        return;
      }
      if (!open_ || s->fromCut) {
        close();
        svg_.out_ << "<polyline points=\"" << rounded(s->from.x) << ',' << rounded(s->from.y);
        open_ = true;
      }
      svg_.out_ << ' ' << rounded(s->to.x) << ',' << rounded(s->to.y);
      if (s->toCut) close();
    }

    SvgWriter& svg_;
    const Vector* last_ = nullptr;  ///< the point before, if the path runs on from it
    bool open_ = false;             ///< a polyline is being written
  };

  /// The attributes of a bounce's ring in `style`.
  static std::string ringOf(const scene::LineStyle& style) {
    return "r=\"" + numberText(scene::kRingRadius) + "\" fill=\"none\" " + strokeOf(style);
  }

  /// A bounce's ring at `at`, with the attributes `style`, when its centre is in sight.
  void ring(const Vector& at, const std::string& style) {
    if (const std::optional<Pixel> p = worldPoint(at)) {
      out_ << "<circle cx=\"" << rounded(p->x) << "\" cy=\"" << rounded(p->y) << "\" " << style
           << "/>\n";
    }
  }

  /// The ball at its size in perspective, at least the least ball radius and at most the
  /// canvas across.
  void ball(const Vector& at) {
    const ViewPoint view = c_.camera->viewOf(at);
    if (!finite(view) || view.z < scene::kNearDepth) return;
    const Pixel p = c_.camera->pixelOf(view, c_.canvasSize);
    const double largest = std::max({1, c_.canvasSize.x, c_.canvasSize.y});
    const double radius =
        std::clamp(c_.physics->ballRadius * c_.camera->pixelsPerUnit(view.z, c_.canvasSize),
                   scene::kLeastBallRadius, largest);
    if (p.x + radius < bounds_.left || p.x - radius > bounds_.right || p.y + radius < bounds_.top ||
        p.y - radius > bounds_.bottom) {
      return;
    }
    out_ << "<circle id=\"ball\" cx=\"" << rounded(p.x) << "\" cy=\"" << rounded(p.y) << "\" r=\""
         << support::floatText(static_cast<float>(radius)) << "\" fill=\"" << scene::kBallColor
         << "\" fill-opacity=\"" << numberText(scene::kBallOpacity) << "\"/>\n";
  }

  void pluginLines() {
    out_ << "<g id=\"plugin-lines\" stroke-width=\"" << numberText(scene::kPluginLineWidth)
         << "\">\n";
    for (const testhost::DrawnLine& drawn : c_.lines) {
      Segment s{{static_cast<double>(drawn.from.x), static_cast<double>(drawn.from.y)},
                {static_cast<double>(drawn.to.x), static_cast<double>(drawn.to.y)}};
      if (!clipToBounds(s)) continue;
      out_ << "<line x1=\"" << rounded(s.from.x) << "\" y1=\"" << rounded(s.from.y) << "\" x2=\""
           << rounded(s.to.x) << "\" y2=\"" << rounded(s.to.y) << "\" stroke=\"rgb("
           << int{drawn.color.red} << ',' << int{drawn.color.green} << ',' << int{drawn.color.blue}
           << ")\" stroke-opacity=\"" << support::floatText(drawn.color.alpha / 255.0f) << "\"/>\n";
    }
    out_ << "</g>\n";
  }

  void legend() {
    out_ << "<g id=\"legend\" font-family=\"monospace\" font-size=\"13\" fill=\"#d8dee9\" stroke=\""
         << scene::kBackground << "\" stroke-width=\"3\" paint-order=\"stroke\">\n";
    int y = 20;
    for (const std::string& line : c_.legend) {
      out_ << "<text x=\"12\" y=\"" << y << "\">" << escapedMarkup(line) << "</text>\n";
      y += 17;
    }
    out_ << "</g>\n";
  }

  /// What each colour stands for, in the lower left corner.
  void key() {
    constexpr int kLine = 17;
    const int height = c_.canvasSize.y;
    out_ << "<g id=\"key\" font-family=\"monospace\" font-size=\"12\" fill=\"#d8dee9\" stroke=\""
         << scene::kBackground << "\" stroke-width=\"3\" paint-order=\"stroke\">\n";
    int y = height - 12 - kLine * static_cast<int>(scene::kKey.size() - 1);
    for (const scene::KeyEntry& entry : scene::kKey) {
      out_ << "<line x1=\"12\" y1=\"" << y - 4 << "\" x2=\"30\" y2=\"" << y - 4 << "\" stroke=\""
           << entry.color << "\" stroke-width=\"3\"/>\n"
           << "<text x=\"38\" y=\"" << y << "\">" << escapedMarkup(entry.name) << "</text>\n";
      y += kLine;
    }
    out_ << "</g>\n";
  }

  /// Which way the world's +X, +Y and +Z point in the picture, in the lower right corner:
  /// each arrow is the axis as the camera turns it, foreshortened as it recedes.
  void axisMarker() {
    constexpr double kArrow = 34;
    const Pixel origin{c_.canvasSize.x - 56.0, c_.canvasSize.y - 56.0};
    const testhost::Camera::Axis3 right = c_.camera->right();
    const testhost::Camera::Axis3 up = c_.camera->up();
    const double across[3] = {right.x, right.y, right.z};
    const double upward[3] = {up.x, up.y, up.z};
    out_ << "<g id=\"axes\" font-family=\"monospace\" font-size=\"12\" stroke-width=\"2\">\n";
    for (int axis = 0; axis < 3; ++axis) {
      const Pixel tip{origin.x + across[axis] * kArrow, origin.y - upward[axis] * kArrow};
      const Pixel label{origin.x + across[axis] * (kArrow + 12) - 8,
                        origin.y - upward[axis] * (kArrow + 12) + 4};
      const char* color = scene::kAxisColors[static_cast<std::size_t>(axis)];
      out_ << "<line x1=\"" << rounded(origin.x) << "\" y1=\"" << rounded(origin.y) << "\" x2=\""
           << rounded(tip.x) << "\" y2=\"" << rounded(tip.y) << "\" stroke=\"" << color << "\"/>\n"
           << "<text x=\"" << rounded(label.x) << "\" y=\"" << rounded(label.y) << "\" fill=\""
           << color << "\">+"
           << "XYZ"[axis] << "</text>\n";
    }
    out_ << "</g>\n";
  }

  /// The least canvas, in pixels, that has room for the key and the axis marker.
  static constexpr Vector2 kLeastForKey{320, 240};

  const PictureContent& c_;
  const Bounds bounds_;
  std::ostringstream out_;
};

}  // namespace

std::string svgPicture(const PictureContent& content) { return SvgWriter(content).write(); }

}  // namespace tolvek_sim
