// The plots drawn as SVG: four panels, each with its axes, its lines and the bounces marked.
#include "tolvek-sim/output/Plots.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>
#include <utility>
#include <vector>

#include "tolvek-sim/output/PlotAxes.h"

namespace tolvek_sim {

namespace {

/// The plotting area's size in the coordinates its values are drawn in, which is its size
/// in pixels in the picture of its own.
constexpr int kAreaWidth = 640;
constexpr int kAreaHeight = 100;
/// The picture's room around each area: for the value labels on the left, the title
/// above, the time labels below, and between panels.
constexpr int kLeft = 64;
constexpr int kRight = 24;
constexpr int kAbove = 26;
constexpr int kBelow = 22;
constexpr int kBetween = 8;
/// At most this many gaps between the marks of an axis.
constexpr int kValueSteps = 5;
constexpr int kTimeSteps = 6;

constexpr const char* kTextColor = "#d8dee9";
constexpr const char* kLabelColor = "#8791a5";
constexpr const char* kAreaColor = "#141a25";
constexpr const char* kFrameColor = "#313b4f";
constexpr const char* kGridColor = "#232b3a";
constexpr const char* kZeroColor = "#6b7892";

/// The number to 1 decimal, written the same on every platform.
std::string coordinate(double value) {
  const double rounded = std::floor(value * 10 + 0.5) / 10;
  char text[32];
  return {text, std::to_chars(text, text + sizeof text, rounded).ptr};
}

/// `pixels` in the picture's 12-pixel type as an SVG length: those pixels in the picture,
/// and as many twelfths of the type's size on a page, whose type grows with its window.
std::string typeLength(PlotsFor where, int pixels) {
  if (where == PlotsFor::Picture) return std::to_string(pixels);
  char text[32];
  return std::string(text, std::to_chars(text, text + sizeof text, pixels / 12.0,
                                         std::chars_format::fixed, 2)
                               .ptr) +
         "em";
}

/// `share` of the way along, as a percentage of an SVG length.
std::string percent(double share) { return coordinate(share * 100) + "%"; }

using Series = std::vector<std::optional<double>>;

/// A part of a title, in its colour.
struct Name {
  const char* text;
  const char* color;
};

/// A series drawn in its colour.
struct Line {
  const Series* values;
  const char* color;
};

class PlotWriter {
 public:
  PlotWriter(const Recording& recording, PlotsFor where)
      : frames_(recording.frames()), where_(where) {
    if (!frames_.empty()) {
      first_ = frames_.front().state.tick;
      last_ = frames_.back().state.tick;
    }
  }

  std::string write() {
    if (frames_.empty()) return nothing();
    Series height, speed, offsets[3];
    bool anyBox = false;
    for (const Recording::Frame& frame : frames_) {
      height.push_back(ballHeight(frame.state));
      speed.push_back(ballSpeed(frame.state));
      const std::optional<std::array<double, 3>> offset = boxOffset(frame.state);
      for (int k = 0; k < 3; ++k) {
        offsets[k].push_back(offset ? std::optional((*offset)[k]) : std::nullopt);
      }
      anyBox = anyBox || !frame.state.box.empty();
    }
    if (where_ == PlotsFor::Picture) {
      const int height = 4 * (kAbove + kAreaHeight + kBelow + kBetween);
      out_ << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << kLeft + kAreaWidth + kRight
           << "\" height=\"" << height << "\" viewBox=\"0 0 " << kLeft + kAreaWidth + kRight << ' '
           << height << "\" font-family=\"monospace\" font-size=\"12\">\n"
           << "<rect width=\"100%\" height=\"100%\" fill=\"" << scene::kBackground << "\"/>\n";
    }
    valuePanel("height", {{"ball height", kHeightColor}, {" (units)", kLabelColor}},
               {{&height, kHeightColor}}, true, "no ball in this session");
    valuePanel("speed", {{"ball speed", kSpeedColor}, {" (units/s)", kLabelColor}},
               {{&speed, kSpeedColor}}, true, "no ball in this session");
    valuePanel("offset",
               {{"box offset (units): ", kTextColor},
                {"x", kOffsetColors[0]},
                {" y", kOffsetColors[1]},
                {" z", kOffsetColors[2]}},
               {{&offsets[0], kOffsetColors[0]},
                {&offsets[1], kOffsetColors[1]},
                {&offsets[2], kOffsetColors[2]}},
               false, anyBox ? "no car to measure the box from" : "the box was never on");
    bouncePanel();
    if (where_ == PlotsFor::Picture) out_ << "</svg>\n";
    return out_.str();
  }

 private:
  /// A session without ticks: a sentence where the plots would be.
  std::string nothing() {
    constexpr const char* kSentence = "The session ran no ticks: there is nothing to plot.";
    if (where_ == PlotsFor::Page)
      return std::string("<p class=\"plots-empty\">") + kSentence + "</p>\n";
    out_ << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << kLeft + kAreaWidth + kRight
         << "\" height=\"60\" viewBox=\"0 0 " << kLeft + kAreaWidth + kRight
         << " 60\" font-family=\"monospace\" font-size=\"12\">\n"
         << "<rect width=\"100%\" height=\"100%\" fill=\"" << scene::kBackground << "\"/>\n"
         << "<text x=\"50%\" y=\"34\" text-anchor=\"middle\" fill=\"" << kTextColor << "\">"
         << kSentence << "</text>\n</svg>\n";
    return out_.str();
  }

  /// The share of the way from the first tick to the last at which `tick` lies.
  double shareOf(std::int64_t tick) const {
    if (last_ == first_) return 0;
    return static_cast<double>(tick - first_) / static_cast<double>(last_ - first_);
  }

  /// Opens panel `id`, the next one down: its element, area, title and time axis.
  void openPanel(const char* id, const std::vector<Name>& title) {
    if (where_ == PlotsFor::Page) out_ << "<div class=\"panel\">";
    out_ << "<svg class=\"plot\" id=\"plot-" << id << '"';
    if (where_ == PlotsFor::Picture) {
      out_ << " x=\"" << kLeft << "\" y=\"" << top_ + kAbove << "\" width=\"" << kAreaWidth
           << "\" height=\"" << kAreaHeight << '"';
      top_ += kAbove + kAreaHeight + kBelow + kBetween;
    } else {
      out_ << " xmlns=\"http://www.w3.org/2000/svg\" font-family=\"monospace\"";
    }
    out_ << " overflow=\"visible\" data-first=\"" << first_ << "\" data-last=\"" << last_
         << "\">\n<rect width=\"100%\" height=\"100%\" fill=\"" << kAreaColor << "\" stroke=\""
         << kFrameColor << "\"/>\n<text y=\"" << length(-9) << "\" xml:space=\"preserve\" fill=\""
         << kTextColor << "\">";
    for (const Name& name : title) {
      out_ << "<tspan fill=\"" << name.color << "\">" << name.text << "</tspan>";
    }
    out_ << "</text>\n";
    // A page marks time as wide as its panel is shown, with room for each label: its script
    // fills this group.
    if (where_ == PlotsFor::Page) {
      out_ << "<g class=\"time-axis\"></g>\n";
      return;
    }
    // Time: a faint line and a label at each round time, the first at or after the first tick.
    const std::int64_t step = timeStep(last_ - first_, kTimeSteps);
    for (std::int64_t tick = (first_ + step - 1) / step * step; tick <= last_; tick += step) {
      const double share = shareOf(tick);
      const std::string x = percent(share);
      // A label at an edge of the area starts or ends there, clear of the value labels.
      const char* anchor = share < 0.03 ? "start" : share > 0.97 ? "end" : "middle";
      out_ << "<line x1=\"" << x << "\" x2=\"" << x << "\" y1=\"0\" y2=\"100%\" stroke=\""
           << kGridColor << "\"/>\n<text x=\"" << x << "\" y=\"100%\" dy=\"15\" fill=\""
           << kLabelColor << "\" text-anchor=\"" << anchor << "\">" << secondsMark(tick, step)
           << "</text>\n";
    }
  }

  /// `pixels` of the picture's type as a length of this output (typeLength).
  std::string length(int pixels) const { return typeLength(where_, pixels); }

  /// A sentence in the middle of the area, in place of what it would hold.
  void sentence(const char* text) {
    out_ << "<text x=\"50%\" y=\"50%\" dy=\"" << length(4) << "\" fill=\"" << kLabelColor
         << "\" text-anchor=\"middle\">" << text << "</text>\n";
  }

  void closePanel() {
    out_ << "</svg>";
    if (where_ == PlotsFor::Page) out_ << "</div>";
    out_ << '\n';
  }

  /// A panel of values over time, a line for each series; its value axis runs from 0 when
  /// `fromZero` and always holds 0, drawn brighter where it lies inside the area.
  void valuePanel(const char* id, const std::vector<Name>& title, const std::vector<Line>& lines,
                  bool fromZero, const char* empty) {
    openPanel(id, title);
    double low = 0;
    double high = 0;
    bool any = false;
    for (const Line& line : lines) {
      for (const std::optional<double>& value : *line.values) {
        if (!value || !std::isfinite(*value)) continue;
        low = std::min(low, *value);
        high = std::max(high, *value);
        any = true;
      }
    }
    if (!any) {
      sentence(empty);
      closePanel();
      return;
    }
    if (fromZero) low = 0;
    const RoundedAxis axis = roundedAxis(low, high, kValueSteps);
    const auto shareDown = [&](double value) {
      return (axis.high - value) / (axis.high - axis.low);
    };
    for (const double mark : axis.marks()) {
      const std::string y = percent(shareDown(mark));
      const bool zero = mark == 0 && mark != axis.low && mark != axis.high;
      out_ << "<line x1=\"0\" x2=\"100%\" y1=\"" << y << "\" y2=\"" << y << "\" stroke=\""
           << (zero ? kZeroColor : kGridColor) << "\"/>\n<text x=\"" << length(-6) << "\" y=\"" << y
           << "\" dy=\"" << length(4) << "\" fill=\"" << kLabelColor << "\" text-anchor=\"end\">"
           << axis.label(mark) << "</text>\n";
    }
    openValues();
    for (const Line& line : lines) {
      polyline(*line.values, line.color,
               [&](double value) { return shareDown(value) * kAreaHeight; });
    }
    out_ << "</svg>\n";
    closePanel();
  }

  /// Opens the inner <svg> that the values are drawn in, stretched to the area.
  void openValues() {
    out_ << "<svg width=\"100%\" height=\"100%\" viewBox=\"0 0 " << kAreaWidth << ' ' << kAreaHeight
         << "\" preserveAspectRatio=\"none\">\n";
  }

  /// The series as lines broken where it has no value, with at most two points a column of
  /// the area: the lowest and the highest there, in the order they came.
  template <typename YOf>
  void polyline(const Series& values, const char* color, YOf yOf) {
    bool open = false;
    const auto point = [&](double x, double value) {
      if (!open) {
        out_ << "<polyline fill=\"none\" stroke-width=\"1.5\" vector-effect=\"non-scaling-stroke\""
             << " stroke=\"" << color << "\" points=\"";
      } else {
        out_ << ' ';
      }
      out_ << coordinate(x) << ',' << coordinate(yOf(value));
      open = true;
    };
    const auto close = [&] {
      if (open) out_ << "\"/>\n";
      open = false;
    };
    const auto xOf = [&](std::size_t i) { return shareOf(frames_[i].state.tick) * kAreaWidth; };
    std::size_t i = 0;
    while (i < values.size()) {
      if (!values[i] || !std::isfinite(*values[i])) {
        close();
        ++i;
        continue;
      }
      const double x = xOf(i);
      const auto column = static_cast<long>(std::floor(x));
      std::size_t lowest = i;
      std::size_t highest = i;
      std::size_t j = i + 1;
      for (; j < values.size() && values[j] && std::isfinite(*values[j]) &&
             static_cast<long>(std::floor(xOf(j))) == column;
           ++j) {
        if (*values[j] < *values[lowest]) lowest = j;
        if (*values[j] > *values[highest]) highest = j;
      }
      // In the order they came, so that the line runs on without turning back.
      point(x, *values[std::min(lowest, highest)]);
      if (lowest != highest) point(x, *values[std::max(lowest, highest)]);
      i = j;
    }
    close();
  }

  /// The bounces: a mark a column of the area where the ball bounced off the box, in the
  /// upper row, and off the room, in the lower.
  void bouncePanel() {
    openPanel("bounces", {{"bounces off the box", scene::kBoxBounce.color},
                          {", the room", scene::kRoomBounce.color}});
    for (const auto& [row, text] : {std::pair{"25%", "box"}, std::pair{"75%", "room"}}) {
      out_ << "<text x=\"" << length(-6) << "\" y=\"" << row << "\" dy=\"" << length(4)
           << "\" fill=\"" << kLabelColor << "\" text-anchor=\"end\">" << text << "</text>\n";
    }
    const bool any = std::any_of(frames_.begin(), frames_.end(), [](const Recording::Frame& f) {
      return f.state.boxBounce || f.state.surfaces != 0;
    });
    if (!any) {
      sentence("no bounces in this session");
      closePanel();
      return;
    }
    out_ << "<line x1=\"0\" x2=\"100%\" y1=\"50%\" y2=\"50%\" stroke=\"" << kGridColor << "\"/>\n";
    openValues();
    const int half = kAreaHeight / 2;
    // One mark a column and row is all that shows.
    std::string lastBoxX;
    std::string lastRoomX;
    const auto mark = [&](const std::string& x, std::string& last, int y1, int y2,
                          const char* color) {
      if (x == last) return;
      last = x;
      out_ << "<line x1=\"" << x << "\" x2=\"" << x << "\" y1=\"" << y1 << "\" y2=\"" << y2
           << "\" stroke=\"" << color << "\" stroke-width=\"1.5\""
           << " vector-effect=\"non-scaling-stroke\"/>\n";
    };
    for (const Recording::Frame& frame : frames_) {
      const TickState& s = frame.state;
      const std::string x = coordinate(std::floor(shareOf(s.tick) * kAreaWidth) + 0.5);
      if (s.boxBounce) mark(x, lastBoxX, 4, half - 4, scene::kBoxBounce.color);
      if (s.surfaces != 0) mark(x, lastRoomX, half + 4, kAreaHeight - 4, scene::kRoomBounce.color);
    }
    out_ << "</svg>\n";
    closePanel();
  }

  const std::vector<Recording::Frame>& frames_;
  const PlotsFor where_;
  std::int64_t first_ = 0;
  std::int64_t last_ = 0;
  int top_ = 0;  ///< where the next panel of the picture starts
  std::ostringstream out_;
};

}  // namespace

std::optional<double> ballHeight(const TickState& state) {
  if (!state.hasBall) return std::nullopt;
  return double{state.ball.z};
}

std::optional<double> ballSpeed(const TickState& state) {
  if (!state.hasBall) return std::nullopt;
  const Vector& v = state.ballVelocity;
  return std::sqrt(double{v.x} * v.x + double{v.y} * v.y + double{v.z} * v.z);
}

std::optional<std::array<double, 3>> boxOffset(const TickState& state) {
  if (state.box.empty() || !state.hasCar) return std::nullopt;
  const PointBounds& box = state.box;
  return std::array<double, 3>{(double{box.min.x} + box.max.x) / 2 - state.car.x,
                               (double{box.min.y} + box.max.y) / 2 - state.car.y,
                               double{box.min.z} - state.car.z};
}

std::string plotsSvg(const Recording& recording, PlotsFor where) {
  return PlotWriter(recording, where).write();
}

}  // namespace tolvek_sim
