#include "tolvek-sim/output/Plots.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <sstream>
#include <vector>

namespace tolvek_sim {

namespace {

constexpr int kWidth = 640;
constexpr int kLeft = 70;
constexpr int kRight = kWidth - 16;
constexpr int kPanelHeight = 96;
constexpr int kTitleHeight = 22;
constexpr int kGap = 14;

/// The number to 1 decimal, written the same on every platform.
std::string coordinate(double value) {
  const double rounded = std::floor(value * 10 + 0.5) / 10;
  char text[32];
  return {text, std::to_chars(text, text + sizeof text, rounded).ptr};
}

/// The number to 4 significant digits, for a label.
std::string label(double value) {
  char text[32];
  if (std::fabs(value) < 1e-9) return "0";
  return {text, std::to_chars(text, text + sizeof text, value, std::chars_format::general, 4).ptr};
}

using Series = std::vector<std::optional<double>>;

double speedOf(const Vector& v) {
  return std::sqrt(double{v.x} * v.x + double{v.y} * v.y + double{v.z} * v.z);
}

class PlotWriter {
 public:
  explicit PlotWriter(const Recording& recording) : frames_(recording.frames()) {
    if (!frames_.empty()) {
      first_ = frames_.front().state.tick;
      last_ = frames_.back().state.tick;
    }
  }

  std::string write(bool document) {
    const int height = 4 * (kTitleHeight + kPanelHeight + kGap) + 20;
    if (document) out_ << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out_ << "<svg xmlns=\"http://www.w3.org/2000/svg\" id=\"plots\" width=\"" << kWidth
         << "\" height=\"" << height << "\" viewBox=\"0 0 " << kWidth << ' ' << height
         << "\" font-family=\"monospace\" font-size=\"12\">\n"
         << "<rect width=\"100%\" height=\"100%\" fill=\"" << scene::kBackground << "\"/>\n";
    Series height_, speed, offsets[3];
    for (const Recording::Frame& frame : frames_) {
      const TickState& s = frame.state;
      height_.push_back(s.hasBall ? std::optional(double{s.ball.z}) : std::nullopt);
      speed.push_back(s.hasBall ? std::optional(speedOf(s.ballVelocity)) : std::nullopt);
      const bool known = !s.box.empty() && s.hasCar;
      const double x = (double{s.box.min.x} + s.box.max.x) / 2 - s.car.x;
      const double y = (double{s.box.min.y} + s.box.max.y) / 2 - s.car.y;
      const double z = double{s.box.min.z} - s.car.z;
      offsets[0].push_back(known ? std::optional(x) : std::nullopt);
      offsets[1].push_back(known ? std::optional(y) : std::nullopt);
      offsets[2].push_back(known ? std::optional(z) : std::nullopt);
    }
    int top = 0;
    panel(top, "height", {{"ball height", kHeightColor}}, {&height_});
    top += kTitleHeight + kPanelHeight + kGap;
    panel(top, "speed", {{"ball speed", kSpeedColor}}, {&speed});
    top += kTitleHeight + kPanelHeight + kGap;
    panel(top, "offset",
          {{"box offset x", kOffsetColors[0]}, {"y", kOffsetColors[1]}, {"z", kOffsetColors[2]}},
          {&offsets[0], &offsets[1], &offsets[2]});
    top += kTitleHeight + kPanelHeight + kGap;
    bouncePanel(top);
    out_ << "</svg>\n";
    return out_.str();
  }

 private:
  struct Name {
    const char* text;
    const char* color;
  };

  double xOf(std::int64_t tick) const {
    if (last_ == first_) return kLeft;
    return kLeft + static_cast<double>(tick - first_) / static_cast<double>(last_ - first_) *
                       (kRight - kLeft);
  }

  /// Opens the panel's group, `top` pixels down, with its title, frame and tick labels.
  void openPanel(int top, const char* id, const std::vector<Name>& names) {
    const int plotTop = top + kTitleHeight;
    out_ << "<g class=\"plot\" id=\"plot-" << id << "\" data-left=\"" << kLeft << "\" data-right=\""
         << kRight << "\" data-top=\"" << plotTop << "\" data-bottom=\"" << plotTop + kPanelHeight
         << "\" data-first=\"" << first_ << "\" data-last=\"" << last_ << "\">\n<text x=\"" << kLeft
         << "\" y=\"" << top + 15 << "\" fill=\"#d8dee9\">";
    bool firstName = true;
    for (const Name& name : names) {
      out_ << (firstName ? "" : ", ") << "<tspan fill=\"" << name.color << "\">" << name.text
           << "</tspan>";
      firstName = false;
    }
    out_ << "</text>\n<rect x=\"" << kLeft << "\" y=\"" << plotTop << "\" width=\""
         << kRight - kLeft << "\" height=\"" << kPanelHeight
         << "\" fill=\"#141a25\" stroke=\"#313b4f\"/>\n"
         << "<text x=\"" << kLeft << "\" y=\"" << plotTop + kPanelHeight + 13
         << "\" fill=\"#8791a5\" font-size=\"10\">tick " << first_ << "</text>\n"
         << "<text x=\"" << kRight << "\" y=\"" << plotTop + kPanelHeight + 13
         << "\" fill=\"#8791a5\" font-size=\"10\" text-anchor=\"end\">tick " << last_
         << "</text>\n";
  }

  void panel(int top, const char* id, const std::vector<Name>& names,
             const std::vector<const Series*>& series) {
    openPanel(top, id, names);
    double low = std::numeric_limits<double>::infinity();
    double high = -low;
    for (const Series* values : series) {
      for (const std::optional<double>& value : *values) {
        if (!value || !std::isfinite(*value)) continue;
        low = std::min(low, *value);
        high = std::max(high, *value);
      }
    }
    if (low > high) {
      low = 0;
      high = 1;
    } else if (low == high) {
      low -= 1;
      high += 1;
    }
    const int plotTop = top + kTitleHeight;
    const auto yOf = [&](double value) {
      return plotTop + kPanelHeight - (value - low) / (high - low) * kPanelHeight;
    };
    for (const double mark : {low, high}) {
      out_ << "<text x=\"" << kLeft - 6 << "\" y=\"" << coordinate(yOf(mark) + 4)
           << "\" fill=\"#8791a5\" font-size=\"10\" text-anchor=\"end\">" << label(mark)
           << "</text>\n";
    }
    if (low < 0 && high > 0) {
      out_ << "<line x1=\"" << kLeft << "\" x2=\"" << kRight << "\" y1=\"" << coordinate(yOf(0))
           << "\" y2=\"" << coordinate(yOf(0)) << "\" stroke=\"#313b4f\"/>\n";
    }
    for (std::size_t i = 0; i < series.size(); ++i) {
      polyline(*series[i], names[i].color, yOf);
    }
    out_ << "</g>\n";
  }

  /// The series as lines broken where it has no value, with at most two points a pixel
  /// column: the lowest and the highest there.
  template <typename YOf>
  void polyline(const Series& values, const char* color, YOf yOf) {
    bool open = false;
    const auto point = [&](double x, double value) {
      out_ << (open ? " "
                    : "<polyline fill=\"none\" stroke-width=\"1.2\" stroke=\"" +
                          std::string(color) + "\" points=\"")
           << coordinate(x) << ',' << coordinate(yOf(value));
      open = true;
    };
    const auto close = [&] {
      if (open) out_ << "\"/>\n";
      open = false;
    };
    std::size_t i = 0;
    while (i < values.size()) {
      if (!values[i] || !std::isfinite(*values[i])) {
        close();
        ++i;
        continue;
      }
      const double x = xOf(frames_[i].state.tick);
      const auto column = static_cast<long>(std::floor(x));
      double low = *values[i];
      double high = low;
      std::size_t j = i + 1;
      for (; j < values.size() && values[j] && std::isfinite(*values[j]) &&
             static_cast<long>(std::floor(xOf(frames_[j].state.tick))) == column;
           ++j) {
        low = std::min(low, *values[j]);
        high = std::max(high, *values[j]);
      }
      if (j == i + 1) {
        point(x, low);
      } else {
        point(x, low);
        point(x, high);
      }
      i = j;
    }
    close();
  }

  void bouncePanel(int top) {
    openPanel(top, "bounces",
              {{"bounces off the box", scene::kBoxBounce.color},
               {"off the room", scene::kRoomBounce.color}});
    const int plotTop = top + kTitleHeight;
    const int half = kPanelHeight / 2;
    // One mark a pixel column and row is all that shows.
    std::string lastBoxX;
    std::string lastSurfaceX;
    const auto mark = [&](const std::string& x, std::string& last, int y1, int y2,
                          const char* color) {
      if (x == last) return;
      last = x;
      out_ << "<line x1=\"" << x << "\" x2=\"" << x << "\" y1=\"" << y1 << "\" y2=\"" << y2
           << "\" stroke=\"" << color << "\"/>\n";
    };
    for (const Recording::Frame& frame : frames_) {
      const TickState& s = frame.state;
      const std::string x = coordinate(std::floor(xOf(s.tick)) + 0.5);
      if (s.boxBounce) mark(x, lastBoxX, plotTop + 4, plotTop + half - 2, scene::kBoxBounce.color);
      if (s.surfaces != 0) {
        mark(x, lastSurfaceX, plotTop + half + 2, plotTop + kPanelHeight - 4,
             scene::kRoomBounce.color);
      }
    }
    out_ << "</g>\n";
  }

  const std::vector<Recording::Frame>& frames_;
  std::int64_t first_ = 0;
  std::int64_t last_ = 0;
  std::ostringstream out_;
};

}  // namespace

std::string plotsSvg(const Recording& recording, bool document) {
  return PlotWriter(recording).write(document);
}

}  // namespace tolvek_sim
