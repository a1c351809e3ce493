// The replay page filled in: the scene, the views, the lines and the frames written as JSON.
#include "tolvek-sim/output/ReplayPage.h"

#include <array>
#include <charconv>
#include <cmath>
#include <initializer_list>
#include <map>
#include <optional>
#include <string_view>
#include <utility>

#include "box/BoxEdges.h"
#include "support/JsonText.h"
#include "support/NumberText.h"
#include "tolvek-sim/output/PageFiles.h"
#include "tolvek-sim/output/PlotAxes.h"
#include "tolvek-sim/output/Plots.h"
#include "tolvek-sim/output/Scene.h"
#include "tolvek-sim/output/WorldCsv.h"
#include "tolvek-sim/physics/BallPhysics.h"
#include "tolvek-sim/physics/RoomLines.h"
#include "tolvek-sim/text/Text.h"

namespace tolvek_sim {

namespace {

/// JSON built piece by piece into `out_`: numbers as the trace writes them, vectors as
/// three numbers, texts quoted.
class JsonBuilder {
 protected:
  // The longest 64-bit value, -9223372036854775808, takes 20 characters, so the buffer always
  // holds the text and to_chars' error code can go unread.
  void integer(std::int64_t value) {
    char text[24];
    out_.append(text, std::to_chars(text, text + sizeof text, value).ptr);
  }
  void number(float value) {
    char text[support::kMaxJsonNumberLength];
    out_.append(text, support::writeJsonNumber(text, value));
  }
  // The shortest text that reads back as the same double, at most 24 characters. Infinity and NaN
  // would come out as words that JSON lacks, so callers pass finite values; reading() tests for
  // that first.
  void precise(double value) {
    char text[32];
    out_.append(text, std::to_chars(text, text + sizeof text, value).ptr);
  }
  // Writes no brackets, so that callers can run several vectors together in one flat array, as
  // room() and the columns of frames() do.
  void vector(const Vector& v) {
    number(v.x);
    out_ += ',';
    number(v.y);
    out_ += ',';
    number(v.z);
  }
  void text(std::string_view value) { support::appendJsonString(out_, value); }

  std::string out_;
};

/// Builds the scene's constants as JSON.
class SceneWriter : JsonBuilder {
 public:
  // Moves the text out, which leaves the writer spent: one writer serves one call, as in
  // sceneJson().
  std::string write() {
    scene();
    return std::move(out_);
  }

 private:
  void lineStyle(const scene::LineStyle& style) {
    out_ += "{\"color\":";
    text(style.color);
    out_ += ",\"width\":";
    precise(style.width);
    out_ += '}';
  }
  // Writes `key` as it stands, without JSON escaping, so it must be a plain name like the literals
  // passed below.
  void lineStyle(const char* key, const scene::LineStyle& style) {
    out_ += '"';
    out_ += key;
    out_ += "\":";
    lineStyle(style);
  }

  void scene() {
    out_ += "{\"palette\":{\"background\":";
    text(scene::kBackground);
    out_ += ",\"ball\":{\"color\":";
    text(scene::kBallColor);
    out_ += ",\"opacity\":";
    precise(scene::kBallOpacity);
    out_ += "},";
    lineStyle("trail", scene::kTrail);
    out_ += ',';
    lineStyle("car", scene::kCar);
    out_ += ',';
    lineStyle("boxBounce", scene::kBoxBounce);
    out_ += ',';
    lineStyle("roomBounce", scene::kRoomBounce);
    out_ += ",\"room\":[";
    // The styles keep the order of RoomLine::Kind, so the kind that DataWriter::room() writes with
    // each line is also the index of its style here.
    for (std::size_t i = 0; i < scene::kRoomStyles.size(); ++i) {
      if (i > 0) out_ += ',';
      lineStyle(scene::kRoomStyles[i]);
    }
    out_ += "]},\"pluginLineWidth\":";
    precise(scene::kPluginLineWidth);
    out_ += ",\"carHalfSize\":[";
    vector(scene::kCarHalfSize);
    out_ += "],\"nearDepth\":";
    precise(scene::kNearDepth);
    out_ += ",\"leastBallRadius\":";
    precise(scene::kLeastBallRadius);
    out_ += ",\"ringRadius\":";
    precise(scene::kRingRadius);
    out_ += ",\"boxEdges\":[";
    // A flat list of corner numbers, two an edge: edge i joins the corners at places 2i and 2i +
    // 1.
    for (std::size_t i = 0; i < kBoxEdges.size(); ++i) {
      if (i > 0) out_ += ',';
      integer(kBoxEdges[i].first);
      out_ += ',';
      integer(kBoxEdges[i].second);
    }
    out_ += "],\"cornerBits\":[";
    const std::array<int, 3> bits = scene::cornerBits();
    for (std::size_t i = 0; i < bits.size(); ++i) {
      if (i > 0) out_ += ',';
      integer(bits[i]);
    }
    out_ += "]}";
  }
};

}  // namespace

std::string sceneJson() { return SceneWriter().write(); }

namespace {

/// Builds the page's data as JSON.
class DataWriter : JsonBuilder {
 public:
  // Keeps references to the content and to the recording it points to, so the pointer must not be
  // null and both must outlive the writer.
  explicit DataWriter(const ReplayContent& content) : c_(content), r_(*content.recording) {}

  // Meant for one call on each writer: out_, palette_ and setOf_ are never reset, so a second call
  // would add to the first one's text.
  std::string write() {
    out_ += "{\"tickRate\":";
    integer(static_cast<std::int64_t>(BallPhysics::kTicksPerSecond));
    out_ += ",\"ticks\":";
    integer(r_.ticks());
    out_ += ",\"stride\":";
    integer(r_.stride());
    out_ += ",\"timeSteps\":[";
    for (std::size_t i = 0; i < kRoundTimes.size(); ++i) {
      if (i > 0) out_ += ',';
      integer(kRoundTimes[i]);
    }
    out_ += "],\"bounceNames\":[";
    bounceNames();
    out_ += "],\"maxFrames\":";
    integer(static_cast<std::int64_t>(Recording::kMaxFrames));
    out_ += ",\"legend\":[";
    for (std::size_t i = 0; i < c_.legend.size(); ++i) {
      if (i > 0) out_ += ',';
      support::appendJsonString(out_, c_.legend[i]);
    }
    out_ += "],\"scene\":";
    scene();
    // All three shapes are written, whether or not a view uses them; a view gives its own by name
    // in `world`.
    out_ += ",\"room\":{";
    room("room", WorldShape::Room);
    out_ += ',';
    room("arena", WorldShape::Arena);
    out_ += ',';
    room("open", WorldShape::Open);
    out_ += "},\"views\":[";
    for (std::size_t i = 0; i < r_.views().size(); ++i) {
      if (i > 0) out_ += ',';
      view(r_.views()[i]);
    }
    out_ += "],\"lineSets\":[";
    // Has to run before the palette and the frames are written: it fills palette_, written next,
    // and setOf_, in which frames() looks up each frame's set.
    lineSets();
    out_ += "],\"palette\":[";
    for (std::size_t i = 0; i < palette_.size(); ++i) {
      if (i > 0) out_ += ',';
      support::appendJsonString(out_, palette_[i]);
    }
    out_ += "],\"frames\":";
    frames();
    out_ += '}';
    return out_;
  }

 private:
  /// A plotted value to 1 decimal, as the plots' readout shows it, or null.
  void reading(std::optional<double> value) {
    if (!value || !std::isfinite(*value)) {
      out_ += "null";
      return;
    }
    // Rounds halves upward, for negative values too: 2.25 gives floor(23.0) / 10 = 2.3, and -2.25
    // gives floor(-22.0) / 10 = -2.2. A small negative such as -0.04 comes out as 0, not as -0.
    precise(std::floor(*value * 10 + 0.5) / 10);
  }
  // Starts with a comma, so it can only follow another member of the same object.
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

  /// What the ball bounced off, for each bit of a frame's `bounce`, from bit 0 up: the box,
  /// then each surface.
  void bounceNames() {
    // The loop below names bits 0 to 8, and frames() shifts the surfaces up by one to make room
    // for the box. A ninth surface would need both of them changed, so the build stops here if the
    // last one moves.
    static_assert(kGoalFrame == 1 << 7, "the surfaces are the eight bits above the box's");
    for (int bit = 0; bit <= 8; ++bit) {
      // Sets just this bit's bounce in an otherwise default state and lets bounceText() name it,
      // so the page and the world table use the same words. Bit 3, for example, is the surface 1
      // << 2.
      TickState state;
      state.boxBounce = bit == 0;
      state.surfaces = bit == 0 ? 0 : static_cast<std::uint8_t>(1 << (bit - 1));
      if (bit > 0) out_ += ',';
      text(bounceText(state));
    }
  }

  /// The scene's constants (Scene.h), which the page's viewer draws with.
  void scene() { out_ += sceneJson(); }

  void room(const char* name, WorldShape shape) {
    out_ += '"';
    out_ += name;
    out_ += "\":[";
    bool first = true;
    // Seven numbers a line in one flat array: the two ends, three coordinates each, then the kind.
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
    // Goes between the quotes unescaped, unlike what text() writes, so a shape's name must need no
    // escaping in JSON.
    out_ += worldShapeName(v.shape);
    out_ += "\",\"radius\":";
    number(v.ballRadius);
    out_ += '}';
  }

  /// Each set some frame shows, as x1, y1, x2, y2 and a palette index per line.
  void lineSets() {
    std::map<std::uint32_t, std::size_t> colors;
    for (const Recording::Frame& frame : r_.frames()) {
      // Sets are numbered by first appearance, and those no frame shows are left out. Frames with
      // sets 5, 5 and 2 write set 5 as number 0 and set 2 as number 1, and their `lines` column
      // reads 0,0,1.
      if (frame.lineSet == Recording::kNoLines || setOf_.contains(frame.lineSet)) continue;
      // Tested before the set is added below: setOf_ is empty only ahead of the first set, which
      // takes no comma.
      if (!setOf_.empty()) out_ += ',';
      setOf_.emplace(frame.lineSet, setOf_.size());
      out_ += '[';
      const Recording::LineSet set = r_.lineSets()[frame.lineSet];
      for (std::uint32_t j = 0; j < set.count; ++j) {
        const testhost::DrawnLine& line = r_.lines()[set.first + j];
        const testhost::Color& c = line.color;
        // The four channels packed into one number, a byte each, so that equal colours share a
        // palette entry: 255, 128, 0 with alpha 255 is 0xFF8000FF.
        const std::uint32_t key = (std::uint32_t{c.red} << 24) | (std::uint32_t{c.green} << 16) |
                                  (std::uint32_t{c.blue} << 8) | c.alpha;
        // palette_.size() is read before the push below, so a new colour's index is the place it
        // is about to take. A known colour keeps its old index.
        const auto [entry, added] = colors.try_emplace(key, palette_.size());
        if (added) {
          // CSS takes red, green and blue from 0 to 255 but alpha from 0 to 1, so an alpha of 51
          // is written as 0.2.
          palette_.push_back("rgba(" + std::to_string(c.red) + "," + std::to_string(c.green) + "," +
                             std::to_string(c.blue) + "," + support::floatText(c.alpha / 255.0f) +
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
    // Writes one member with an entry for every frame, so place i in each column is the same
    // frame. `write` adds only the commas inside its own entry.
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
        // Three nulls rather than one keep the column at three places a frame, so frame i still
        // starts at 3i.
        out_ += "null,null,null";
      }
    };
    out_ += '{';
    column("tick", [&](const Recording::Frame& f) { integer(f.state.tick); });
    out_ += ',';
    column("ball", [&](const Recording::Frame& f) { maybeVector(f.state.hasBall, f.state.ball); });
    out_ += ',';
    column("spin",
           [&](const Recording::Frame& f) { maybeVector(f.state.hasBall, f.state.ballSpin); });
    out_ += ',';
    column("car", [&](const Recording::Frame& f) { maybeVector(f.state.hasCar, f.state.car); });
    out_ += ',';
    column("bounce", [&](const Recording::Frame& f) {
      // Bit 0 is the box and the surfaces follow from bit 1, in step with bounceNames(). The box
      // and the goal frame together give 1 | (128 << 1) = 257, more than a byte holds.
      integer((f.state.boxBounce ? 1 : 0) | (f.state.surfaces << 1));
    });
    out_ += ',';
    column("bounceAt", [&](const Recording::Frame& f) {
      maybeVector(f.state.boxBounce || f.state.surfaces != 0, f.state.bounceAt);
    });
    out_ += ',';
    column("newBall", [&](const Recording::Frame& f) { integer(f.state.newBall ? 1 : 0); });
    out_ += ',';
    // 1 for the +Y net, -1 for the -Y one, 0 for no goal.
    column("goal", [&](const Recording::Frame& f) {
      integer(f.state.goal == Net::PlusY ? 1 : f.state.goal == Net::MinusY ? -1 : 0);
    });
    out_ += ',';
    column("lines", [&](const Recording::Frame& f) {
      if (f.lineSet == Recording::kNoLines) {
        out_ += "null";
      } else {
        // at() throws for a set without a number, but lineSets() has gone through these same
        // frames, so each set met here has one.
        integer(static_cast<std::int64_t>(setOf_.at(f.lineSet)));
      }
    });
    out_ += ',';
    column("view", [&](const Recording::Frame& f) { integer(f.view); });
    out_ += ',';
    column("speed", [&](const Recording::Frame& f) { reading(ballSpeed(f.state)); });
    out_ += ',';
    column("offset", [&](const Recording::Frame& f) {
      const std::optional<std::array<double, 3>> offset = boxOffset(f.state);
      for (int k = 0; k < 3; ++k) {
        if (k > 0) out_ += ',';
        // Without an offset each of the three axes writes its own null, which keeps three places a
        // frame.
        reading(offset ? std::optional((*offset)[k]) : std::nullopt);
      }
    });
    out_ += '}';
  }

  const ReplayContent& c_;
  const Recording& r_;
  // The distinct line colours as CSS text, in order of first use; the last number of each written
  // line is an index into it.
  std::vector<std::string> palette_;
  std::map<std::uint32_t, std::size_t> setOf_;  ///< line sets as written, by their index
};

}  // namespace

std::string filled(std::string_view page,
                   std::initializer_list<std::pair<std::string_view, std::string_view>> parts) {
  std::string out;
  std::size_t at = 0;
  // The search goes on after each place in `page`, never in `out`, so a part whose text holds
  // {{data}} keeps those characters.
  for (std::size_t open; (open = page.find("{{", at)) != std::string_view::npos;) {
    const std::size_t close = page.find("}}", open);
    // An opening without a close ends the search, and the rest of the page is copied as it stands.
    if (close == std::string_view::npos) break;
    out += page.substr(at, open - at);
    const std::string_view name = page.substr(open + 2, close - open - 2);
    bool known = false;
    for (const auto& [part, text] : parts) {
      // The loop runs through all the parts, so a name given twice puts both texts in, in order.
      if (part != name) continue;
      out += text;
      known = true;
    }
    // A name not among the parts stays in the page, braces included. In "{{a {{b}}" the name read
    // is "a {{b", so b is not filled in there either.
    if (!known) out += page.substr(open, close + 2 - open);
    at = close + 2;
  }
  out += page.substr(at);
  return out;
}

std::string colourLegend() {
  std::string items;
  // Colours and meanings go in unescaped, so the texts of kKey must hold no markup characters.
  for (const scene::KeyEntry& entry : scene::kKey) {
    items += "<li><span class=\"swatch\" style=\"background:";
    items += entry.color;
    items += "\"></span>";
    items += entry.meaning;
    items += "</li>\n";
  }
  return items;
}

std::string replayPage(const ReplayContent& content) {
  const Recording& recording = *content.recording;
  std::string settings;
  for (const std::string& line : content.legend) settings += escapedMarkup(line) + "\n";
  // The parts are views, some of strings made within this statement. Those last until the
  // statement ends, by which time filled() has copied them into the page.
  return filled(kPageHtml, {{"style", kPageCss},
                            {"plots", plotsSvg(recording, PlotsFor::Page)},
                            {"colour-legend", colourLegend()},
                            {"settings", settings},
                            {"data", DataWriter(content).write()},
                            {"script", std::string(kViewerJs) + kTimelineJs + kPageJs}});
}

}  // namespace tolvek_sim
