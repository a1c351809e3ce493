#include "tolvek-sim/output/ReplayPage.h"

#include <charconv>
#include <map>
#include <utility>

#include "box/BoxEdges.h"
#include "testhost/JsonText.h"
#include "testhost/NumberText.h"
#include "tolvek-sim/output/Plots.h"
#include "tolvek-sim/text/Text.h"
#include "tolvek-sim/world/RoomLines.h"

namespace tolvek_sim {

namespace {

/// Builds the page's data as JSON.
class DataWriter {
 public:
  explicit DataWriter(const ReplayContent& content) : c_(content), r_(*content.recording) {}

  std::string write() {
    out_ += "{\"ticks\":";
    integer(r_.ticks());
    out_ += ",\"stride\":";
    integer(r_.stride());
    out_ += ",\"maxFrames\":";
    integer(static_cast<std::int64_t>(Recording::kMaxFrames));
    out_ += ",\"legend\":[";
    for (std::size_t i = 0; i < c_.legend.size(); ++i) {
      if (i > 0) out_ += ',';
      testhost::appendJsonString(out_, c_.legend[i]);
    }
    out_ += "],\"boxEdges\":[";
    for (std::size_t i = 0; i < kBoxEdges.size(); ++i) {
      if (i > 0) out_ += ',';
      integer(kBoxEdges[i].first);
      out_ += ',';
      integer(kBoxEdges[i].second);
    }
    out_ += "],\"room\":{";
    room("arena", WorldShape::Arena);
    out_ += ',';
    room("open", WorldShape::Open);
    out_ += "},\"views\":[";
    for (std::size_t i = 0; i < r_.views().size(); ++i) {
      if (i > 0) out_ += ',';
      view(r_.views()[i]);
    }
    out_ += "],\"lineSets\":[";
    lineSets();
    out_ += "],\"palette\":[";
    for (std::size_t i = 0; i < palette_.size(); ++i) {
      if (i > 0) out_ += ',';
      testhost::appendJsonString(out_, palette_[i]);
    }
    out_ += "],\"frames\":";
    frames();
    out_ += '}';
    return out_;
  }

 private:
  void integer(std::int64_t value) {
    char text[24];
    out_.append(text, std::to_chars(text, text + sizeof text, value).ptr);
  }
  void number(float value) {
    char text[testhost::kMaxJsonNumberLength];
    out_.append(text, testhost::writeJsonNumber(text, value));
  }
  void precise(double value) {
    char text[32];
    out_.append(text, std::to_chars(text, text + sizeof text, value).ptr);
  }
  void vector(const Vector& v) {
    number(v.x);
    out_ += ',';
    number(v.y);
    out_ += ',';
    number(v.z);
  }
  void axis(const char* key, const testhost::Camera::Axis3& a) {
    out_ += ",\"";
    out_ += key;
    out_ += "\":[";
    precise(a.x);
    out_ += ',';
    precise(a.y);
    out_ += ',';
    precise(a.z);
    out_ += ']';
  }

  void room(const char* name, WorldShape shape) {
    out_ += '"';
    out_ += name;
    out_ += "\":[";
    bool first = true;
    for (const RoomLine& line : roomLines(shape)) {
      if (!first) out_ += ',';
      first = false;
      vector(line.from);
      out_ += ',';
      vector(line.to);
      out_ += ',';
      integer(static_cast<int>(line.kind));
    }
    out_ += ']';
  }

  void view(const View& v) {
    out_ += "{\"canvas\":[";
    integer(v.canvasSize.x);
    out_ += ',';
    integer(v.canvasSize.y);
    out_ += "],\"eye\":[";
    vector(v.camera.eye());
    out_ += "],\"target\":[";
    vector(v.camera.target());
    out_ += "],\"fov\":";
    precise(v.camera.fovDegrees());
    axis("forward", v.camera.forward());
    axis("right", v.camera.right());
    axis("up", v.camera.up());
    out_ += ",\"focal\":";
    precise(v.camera.focal());
    out_ += ",\"world\":\"";
    out_ += worldShapeName(v.shape);
    out_ += "\",\"radius\":";
    number(v.ballRadius);
    out_ += '}';
  }

  /// Each set some frame shows, as x1, y1, x2, y2 and a palette index per line.
  void lineSets() {
    std::map<std::uint32_t, std::size_t> colors;
    for (const Recording::Frame& frame : r_.frames()) {
      if (frame.lineSet == Recording::kNoLines || setOf_.contains(frame.lineSet)) continue;
      if (!setOf_.empty()) out_ += ',';
      setOf_.emplace(frame.lineSet, setOf_.size());
      out_ += '[';
      const Recording::LineSet set = r_.lineSets()[frame.lineSet];
      for (std::uint32_t j = 0; j < set.count; ++j) {
        const testhost::DrawnLine& line = r_.lines()[set.first + j];
        const testhost::Color& c = line.color;
        const std::uint32_t key = (std::uint32_t{c.red} << 24) | (std::uint32_t{c.green} << 16) |
                                  (std::uint32_t{c.blue} << 8) | c.alpha;
        const auto [entry, added] = colors.try_emplace(key, palette_.size());
        if (added) {
          palette_.push_back("rgba(" + std::to_string(c.red) + "," + std::to_string(c.green) + "," +
                             std::to_string(c.blue) + "," + testhost::floatText(c.alpha / 255.0f) +
                             ")");
        }
        if (j > 0) out_ += ',';
        for (const std::int32_t value : {line.from.x, line.from.y, line.to.x, line.to.y}) {
          integer(value);
          out_ += ',';
        }
        integer(static_cast<std::int64_t>(entry->second));
      }
      out_ += ']';
    }
  }

  /// The frames as columns: one array per quantity, three numbers per vector, null where
  /// there is nothing.
  void frames() {
    const std::vector<Recording::Frame>& frames = r_.frames();
    const auto column = [&](const char* key, auto write) {
      out_ += '"';
      out_ += key;
      out_ += "\":[";
      for (std::size_t i = 0; i < frames.size(); ++i) {
        if (i > 0) out_ += ',';
        write(frames[i]);
      }
      out_ += ']';
    };
    const auto maybeVector = [&](bool present, const Vector& v) {
      if (present) {
        vector(v);
      } else {
        out_ += "null,null,null";
      }
    };
    out_ += '{';
    column("tick", [&](const Recording::Frame& f) { integer(f.state.tick); });
    out_ += ',';
    column("ball", [&](const Recording::Frame& f) { maybeVector(f.state.hasBall, f.state.ball); });
    out_ += ',';
    column("car", [&](const Recording::Frame& f) { maybeVector(f.state.hasCar, f.state.car); });
    out_ += ',';
    column("bounce", [&](const Recording::Frame& f) {
      integer((f.state.boxBounce ? 1 : 0) | (f.state.surfaces << 1));
    });
    out_ += ',';
    column("bounceAt", [&](const Recording::Frame& f) {
      maybeVector(f.state.boxBounce || f.state.surfaces != 0, f.state.bounceAt);
    });
    out_ += ',';
    column("newBall", [&](const Recording::Frame& f) { integer(f.state.newBall ? 1 : 0); });
    out_ += ',';
    column("lines", [&](const Recording::Frame& f) {
      if (f.lineSet == Recording::kNoLines) {
        out_ += "null";
      } else {
        integer(static_cast<std::int64_t>(setOf_.at(f.lineSet)));
      }
    });
    out_ += ',';
    column("view", [&](const Recording::Frame& f) { integer(f.view); });
    out_ += '}';
  }

  const ReplayContent& c_;
  const Recording& r_;
  std::vector<std::string> palette_;
  std::map<std::uint32_t, std::size_t> setOf_;  ///< line sets as written, by their index
  std::string out_;
};

}  // namespace

std::string replayPage(const ReplayContent& content) {
  const Recording& recording = *content.recording;
  std::string page =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<title>tolvek-sim replay</title>\n<style>\n";
  page += kReplayStyle;
  page +=
      "</style>\n</head>\n<body data-ready=\"false\">\n<header><h1>tolvek-sim replay</h1>"
      "<span id=\"status\">tick <b id=\"tick\">-</b>, frame <b id=\"frame\">-</b> of ";
  page += std::to_string(recording.frames().size());
  page +=
      "</span></header>\n<main>\n<section id=\"stage\">\n<canvas id=\"picture\"></canvas>\n"
      "<div id=\"controls\"><button id=\"play\" title=\"play or pause (space)\">play</button>"
      "<button id=\"previous\" title=\"one frame back (left arrow)\">&#9664;</button>"
      "<button id=\"next\" title=\"one frame on (right arrow)\">&#9654;</button>"
      "<label>speed <select id=\"speed\"><option value=\"0.25\">&#188;&#215;</option>"
      "<option value=\"0.5\">&#189;&#215;</option><option value=\"1\" selected>1&#215;"
      "</option><option value=\"2\">2&#215;</option><option value=\"4\">4&#215;</option>"
      "<option value=\"8\">8&#215;</option></select></label>"
      "<span id=\"sampling\"></span></div>\n"
      "<svg id=\"timeline\" viewBox=\"0 0 1000 28\" preserveAspectRatio=\"none\" "
      "xmlns=\"http://www.w3.org/2000/svg\"></svg>\n</section>\n<aside>\n";
  page += plotsSvg(recording, false);
  page += "<div id=\"legend\"><h2>What the colours mean</h2><ul>\n";
  const std::pair<const char*, const char*> kColours[] = {
      {"#ffffff", "the plug-in's lines, in the colour it drew them: the box is white"},
      {"#f0a63a", "the ball, and its trail so far"},
      {kBoxBounceColor, "a bounce off the box: the plug-in gave the ball a velocity"},
      {kSurfaceBounceColor, "a bounce off the floor, a wall or the ceiling"},
      {"#4da3ff", "the car"},
      {"#56627a", "the floor grid; its lines through the origin are brighter"},
      {"#7d8db0", "the arena's edges, where its walls, floor and ceiling meet"},
  };
  for (const auto& [color, meaning] : kColours) {
    page += "<li><span class=\"swatch\" style=\"background:";
    page += color;
    page += "\"></span>";
    page += meaning;
    page += "</li>\n";
  }
  page +=
      "</ul><p>Plots: each panel's title names its colours; the white line is the frame "
      "shown, and a click on a plot jumps there. The timeline marks every frame with a "
      "bounce.</p>\n<h2>Settings in force when the page was written</h2><pre id=\"settings\">";
  for (const std::string& line : content.legend) page += escapedMarkup(line) + "\n";
  page += "</pre></div>\n</aside>\n</main>\n<script id=\"replay-data\" type=\"application/json\">";
  page += DataWriter(content).write();
  page += "</script>\n<script>\n";
  page += kReplayScript;
  page += "</script>\n</body>\n</html>\n";
  return page;
}

}  // namespace tolvek_sim
