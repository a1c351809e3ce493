// The replay's outputs: the world table of each tick, the page and plots, long sessions sampled.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "JsonValue.h"
#include "PageData.h"
#include "SimulatorFixture.h"
#include "TraceRecords.h"
#include "WellFormedXml.h"
#include "support/NumberText.h"
#include "tolvek-sim/output/PlotAxes.h"
#include "tolvek-sim/platform/FileUrl.h"

namespace tolvek::test {
namespace {

class ReplayOutputTest : public SimulatorTest {
 protected:
  /// The data of the replay page r.html that `script` writes, run with --replay and
  /// `options`; nothing, the failure told, when the run fails or the page holds no data.
  std::optional<JsonValue> replayData(const std::string& script, std::vector<std::string> options) {
    options.insert(options.begin(), {"--replay", path("r.html")});
    const SimRun run = runScript(script, std::move(options));
    if (run.status != 0) {
      ADD_FAILURE() << "the run ended with status " << run.status << ": " << run.out;
      return std::nullopt;
    }
    std::optional<JsonValue> data = pageData(read("r.html"));
    if (!data) ADD_FAILURE() << "the page holds no data";
    return data;
  }
};

// Splits at newlines. A newline at the very end adds no empty last entry, so the size of the
// result is the number of written rows, header included.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) result.push_back(line);
  return result;
}

/// The calls to `op` made at tick `tick`, of `actor` when one is named.
std::vector<TraceRecord> callsAt(const std::string& trace, double tick, std::string_view op,
                                 std::string_view actor = "") {
  std::vector<TraceRecord> found;
  // The records are taken by non-const reference so that the matching ones can be moved out, not
  // copied, into the result.
  for (TraceRecord& record : callsTo(traceRecords(trace), op)) {
    const JsonValue* of = record.value.find("actor");
    // Ticks are whole numbers, which a double holds exactly, so comparing them with != is
    // reliable. When an actor is named, a record without an "actor" field is dropped too.
    if (record.tick() != tick || (!actor.empty() && (!of || of->string() != actor))) continue;
    found.push_back(std::move(record));
  }
  return found;
}

// The key must be present and hold an array, since neither pointer is checked. The result refers
// into `object`, so the parsed data has to outlive it.
const JsonValue::Array& array(const JsonValue& object, const char* key) {
  return *object.find(key)->array();
}

TEST_F(ReplayOutputTest, TheTableHoldsTheWorldOfEveryTick) {
  const SimRun run = runScript(
      "tolvek_place\nsim_ball 100 200 967 30 -20 -1000\nsim_tick 2\nsim_ball 2000 0 95 0 0 -700 0 "
      "0 3\n"
      "sim_tick\nsim_ball none\nsim_tick\n",
      {"--csv", path("w.csv"), "--trace", path("t.jsonl")});
  ASSERT_EQ(run.status, 0) << run.out;
  const std::vector<std::string> rows = lines(read("w.csv"));
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0],
            "tick,ball_x,ball_y,ball_z,ball_vx,ball_vy,ball_vz,ball_wx,ball_wy,ball_wz,box_min_x,"
            "box_min_y,box_min_z,box_max_x,box_max_y,box_max_z,bounce");
  // Thrown back up by the box, then dropped on the floor, then gone.
  EXPECT_TRUE(rows[1].starts_with("0,")) << rows[1];
  EXPECT_TRUE(rows[1].ends_with(",-500,-500,17,500,500,1017,box")) << rows[1];
  EXPECT_TRUE(rows[2].starts_with("1,") && rows[2].ends_with(",1017,")) << rows[2];
  EXPECT_TRUE(rows[3].starts_with("2,2000,0,")) << rows[3];
  EXPECT_TRUE(rows[3].ends_with(",floor")) << rows[3];
  // Spin about the floor's normal turns no point of contact: the floor's grip leaves it.
  EXPECT_NE(rows[3].find(",0,0,3,-500,"), std::string::npos) << rows[3];
  EXPECT_EQ(rows[4], "3,,,,,,,,,,-500,-500,17,500,500,1017,");

  // The ball's columns are its location and velocity after the tick, as the plug-in reads
  // them on the next one.
  const std::string trace = read("t.jsonl");
  std::ostringstream expected;
  expected << '0';
  for (const char* op : {"GetLocation", "GetVelocity"}) {
    const std::vector<TraceRecord> calls = callsAt(trace, 1, op, "ball");
    ASSERT_EQ(calls.size(), 1u) << op;
    for (const JsonValue& v : *calls[0].field("value").array()) {
      expected << ',' << ::support::floatText(static_cast<float>(v.number()));
    }
  }
  EXPECT_TRUE(rows[1].starts_with(expected.str() + ",")) << rows[1] << " vs " << expected.str();
}

TEST_F(ReplayOutputTest, ThePageHoldsItsSessionAndNothingFromOutside) {
  const SimRun run = runScript(
      "tolvek_moving 1\ntolvek_x_speed 5\ntolvek_x_moving_distance 400\ntolvek_place\n"
      "sim_ball 100 200 967 0 0 -1000\nsim_tick 5\nsim_replay " +
          path("mid.html") +
          "\nsim_camera 0 -3000 500 0 0 400\nsim_frame\n"
          "sim_camera 3000 0 800 0 0 400 70\nsim_tick 5\n",
      {"--replay", path("end.html"), "--trace", path("t.jsonl")});
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("replay: " + tolvek_sim::fileUrl(path("end.html")) +
                         " (open it in a browser)\n"),
            std::string::npos)
      << run.out;
  const std::string page = read("end.html");
  EXPECT_TRUE(page.starts_with("<!DOCTYPE html>"));
  EXPECT_EQ(page.find("{{"), std::string::npos) << "a part of the page is not put in";
  std::string outside = page;
  // The SVG namespace is an identifier that a browser does not fetch, yet it would match the
  // pattern for web addresses below. Its 26 characters are therefore cut out wherever they occur
  // before the search.
  for (std::size_t at; (at = outside.find("http://www.w3.org/2000/svg")) != std::string::npos;) {
    outside.erase(at, 26);
  }
  EXPECT_FALSE(std::regex_search(outside, std::regex("src=|href=|https?:|url\\(|@import")));

  const std::optional<JsonValue> data = pageData(page);
  ASSERT_TRUE(data);
  const JsonValue& frames = *data->find("frames");
  ASSERT_EQ(array(frames, "tick").size(), 10u);
  EXPECT_EQ(array(frames, "tick")[9].number(), 9);
  EXPECT_EQ(data->find("stride")->number(), 1);
  // Bounces are stored as bits, and bit 0, with the value 1, stands for the box.
  EXPECT_EQ(array(frames, "bounce")[0].number(), 1) << "the box threw the ball back";
  // Each frame keeps the camera it was seen from.
  ASSERT_EQ(array(*data, "views").size(), 2u);
  // Ticks 0 to 4 ran under the default camera and 5 to 9 under the last one set. The camera
  // between them was used only for sim_frame, with no tick run, so it gets no view of its own and
  // the last camera has index 1.
  EXPECT_EQ(array(frames, "view")[4].number(), 0);
  EXPECT_EQ(array(frames, "view")[5].number(), 1);
  EXPECT_EQ(array(array(*data, "views")[1], "eye")[0].number(), 3000);

  // The plug-in's lines of frame 7 are those the trace has for tick 7, in order.
  const std::vector<TraceRecord> drawn = callsAt(read("t.jsonl"), 7, "DrawLine");
  ASSERT_EQ(drawn.size(), 12u);
  const std::size_t set = static_cast<std::size_t>(array(frames, "lines")[7].number());
  const JsonValue::Array& shown = *array(*data, "lineSets")[set].array();
  ASSERT_EQ(shown.size(), 12u * 5);
  for (std::size_t i = 0; i < drawn.size(); ++i) {
    EXPECT_EQ(shown[5 * i].number(), (*drawn[i].field("from").array())[0].number()) << i;
    EXPECT_EQ(shown[5 * i + 1].number(), (*drawn[i].field("from").array())[1].number()) << i;
    EXPECT_EQ(shown[5 * i + 2].number(), (*drawn[i].field("to").array())[0].number()) << i;
    EXPECT_EQ(shown[5 * i + 3].number(), (*drawn[i].field("to").array())[1].number()) << i;
  }
  EXPECT_EQ(array(*data, "palette")[0].string(), "rgba(255,255,255,1)");
  EXPECT_NE(page.find("world arena, gravity 650 units/s^2, restitution 0.6"), std::string::npos);
  EXPECT_NE(page.find("camera at (3000, 0, 800) looking at (0, 0, 400), field of view 70"),
            std::string::npos);

  // sim_replay writes the session so far.
  const std::optional<JsonValue> mid = pageData(read("mid.html"));
  ASSERT_TRUE(mid);
  // The page was written after the first five ticks, so it must not contain the five that ran
  // later.
  EXPECT_EQ(array(*mid->find("frames"), "tick").size(), 5u);
}

TEST_F(ReplayOutputTest, ThePageReadsThePlottedValuesOfTheWorldTable) {
  const std::optional<JsonValue> data = replayData(
      "tolvek_moving 1\ntolvek_x_speed 5\ntolvek_x_moving_distance 400\ntolvek_place\n"
      "sim_ball 100 200 967 30 -20 -1000\nsim_tick 40\nsim_ball none\nsim_tick 2\n",
      {"--csv", path("w.csv")});
  ASSERT_TRUE(data);
  EXPECT_EQ(data->find("tickRate")->number(), 120);
  std::vector<std::string> names;
  for (const JsonValue& name : array(*data, "bounceNames")) names.push_back(name.string());
  EXPECT_EQ(names, (std::vector<std::string>{"box", "floor", "ceiling", "side wall", "back wall",
                                             "corner wall", "ramp", "net", "goal frame"}));
  EXPECT_EQ(array(*data, "timeSteps").size(), tolvek_sim::kRoundTimes.size());
  const JsonValue& frames = *data->find("frames");
  const JsonValue::Array& speed = array(frames, "speed");
  const JsonValue::Array& offset = array(frames, "offset");
  const std::vector<std::string> rows = lines(read("w.csv"));
  ASSERT_EQ(speed.size(), 42u);
  ASSERT_EQ(offset.size(), 3 * 42u);
  // The ball's spin, three numbers a frame, none once it is taken away.
  const JsonValue::Array& spin = array(frames, "spin");
  ASSERT_EQ(spin.size(), 3 * 42u);
  EXPECT_TRUE(spin[3 * 39].isNumber());
  EXPECT_FALSE(spin[3 * 40].isNumber());
  // The table's columns: the ball's velocity at 4 to 6, the box's corners at 10 to 15; the
  // car stands at (0, 0, 17).
  for (std::size_t tick = 0; tick < 42; ++tick) {
    std::vector<std::string> cells;
    std::istringstream row(rows[tick + 1]);
    for (std::string cell; std::getline(row, cell, ',');) cells.push_back(cell);
    const auto cell = [&](std::size_t k) { return std::stod(cells[k]); };
    if (tick < 40) {
      const double expected = std::hypot(cell(4), cell(5), cell(6));
      EXPECT_NEAR(speed[tick].number(), expected, 0.05) << tick;
    } else {
      EXPECT_FALSE(speed[tick].isNumber()) << tick << ": the ball was taken away";
    }
    EXPECT_NEAR(offset[3 * tick].number(), (cell(10) + cell(13)) / 2, 0.05) << tick;
    EXPECT_NEAR(offset[3 * tick + 1].number(), (cell(11) + cell(14)) / 2, 0.05) << tick;
    EXPECT_NEAR(offset[3 * tick + 2].number(), cell(12) - 17, 0.05) << tick;
  }
}

TEST_F(ReplayOutputTest, ALongSessionIsSampled) {
  const std::optional<JsonValue> data = replayData(
      "sim_fps 0\nsim_ball 0 0 500 900 700 0\nsim_tick 45000\n", {"--plot", path("p.svg")});
  ASSERT_TRUE(data);
  EXPECT_EQ(data->find("ticks")->number(), 45000);
  EXPECT_EQ(data->find("stride")->number(), 4);
  const std::size_t frames = array(*data->find("frames"), "tick").size();
  EXPECT_LE(frames, 20000u);
  EXPECT_GE(frames, 10000u);
  // Off walls and floor: the room's bounces are marked.
  const JsonValue::Array& bounces = array(*data->find("frames"), "bounce");
  EXPECT_TRUE(std::any_of(bounces.begin(), bounces.end(),
                          [](const JsonValue& b) { return (int(b.number()) & ~1) != 0; }));
  EXPECT_LT(read("r.html").size(), 4u << 20);
}

TEST_F(ReplayOutputTest, EachGoalIsToldOnceCountedAndMarkedOnTheTimeline) {
  // Rolled into each net along the Y axis: in past the scoring line, off the net's back and
  // out again. One beside the posts, at x = 1000, comes back off the back wall.
  const char* script =
      "sim_ball 0 4000 93.15 0 2000 0\nsim_tick 3s\nsim_ball 0 -4000 93.15 0 -2000 0\n"
      "sim_tick 3s\nsim_ball 1000 4000 93.15 0 2000 0\nsim_tick 3s\n";
  const SimRun run = runScript(script, {"--replay", path("r.html")});
  const auto told = [&](const std::string& text) {
    std::size_t count = 0;
    for (std::size_t at = run.out.find(text); at != std::string::npos;
         at = run.out.find(text, at + 1)) {
      ++count;
    }
    return count;
  };
  EXPECT_EQ(told(": goal in the +Y net\n"), 1u) << run.out;
  EXPECT_EQ(told(": goal in the -Y net\n"), 1u) << run.out;
  EXPECT_EQ(told("summary: 1080 ticks (9.00 s), 1080 frames, 0 bounces, 2 goals, 0 errors"), 1u)
      << run.out;
  const std::optional<JsonValue> data = pageData(read("r.html"));
  ASSERT_TRUE(data);
  std::vector<int> goals;
  for (const JsonValue& goal : array(*data->find("frames"), "goal")) {
    if (goal.number() != 0) goals.push_back(static_cast<int>(goal.number()));
  }
  EXPECT_EQ(goals, (std::vector<int>{1, -1}));
}

TEST_F(ReplayOutputTest, ASampledPageKeepsEveryBounceOfTheTicksItLeavesOut) {
  // A moving box in a square room that loses nothing: the ball bounces off the box and the
  // room all through a session that is sampled one tick in four, thinned twice on the way.
  const std::optional<JsonValue> data = replayData(
      "sim_world room\nsim_restitution 1\nsim_drag 0\ntolvek_x_size 3000\ntolvek_y_size "
      "3000\ntolvek_moving 1\n"
      "tolvek_x_speed 4\ntolvek_x_moving_distance 800\ntolvek_place\n"
      "sim_ball 2000 300 500 900 700 0\nsim_tick 45000\n",
      {"--csv", path("w.csv")});
  ASSERT_TRUE(data);
  ASSERT_EQ(data->find("stride")->number(), 4);
  std::map<std::string, int> bitOf;
  for (const JsonValue& name : array(*data, "bounceNames")) {
    bitOf[name.string()] = 1 << static_cast<int>(bitOf.size());
  }

  /// A row of the world table: what the ball bounced off, as the page's bits, and where the
  /// ball was at the tick's end.
  struct Row {
    int bounce = 0;
    std::array<double, 3> ball{};
  };
  std::vector<Row> rows;
  const std::vector<std::string> table = lines(read("w.csv"));
  for (std::size_t i = 1; i < table.size(); ++i) {
    std::vector<std::string> cells;
    std::istringstream row(table[i]);
    for (std::string cell; std::getline(row, cell, ',');) cells.push_back(cell);
    Row parsed;
    for (int k = 0; k < 3; ++k) parsed.ball[k] = std::stod(cells[1 + k]);
    std::istringstream kinds(cells.size() > 16 ? cells[16] : "");
    for (std::string kind; std::getline(kinds, kind, '+');) {
      ASSERT_TRUE(bitOf.contains(kind)) << kind;
      parsed.bounce |= bitOf[kind];
    }
    rows.push_back(parsed);
  }
  ASSERT_EQ(rows.size(), 45000u);

  // Each frame holds the bounces of its tick and of the ticks left out before it, and the
  // place of the first of them: where a wall left the ball after the tick, or where the
  // ball was when the box threw it, at the end of the tick before.
  const JsonValue& frames = *data->find("frames");
  const JsonValue::Array& ticks = array(frames, "tick");
  const JsonValue::Array& bounces = array(frames, "bounce");
  const JsonValue::Array& places = array(frames, "bounceAt");
  int leftOutOffTheBox = 0;
  int leftOutOffTheRoom = 0;
  std::size_t next = 0;
  for (std::size_t k = 0; k < ticks.size(); ++k) {
    const auto tick = static_cast<std::size_t>(ticks[k].number());
    int expected = 0;
    std::optional<std::size_t> first;
    for (; next <= tick; ++next) {
      if (rows[next].bounce == 0) continue;
      expected |= rows[next].bounce;
      if (!first) first = next;
      if (next == tick) continue;
      leftOutOffTheBox += rows[next].bounce & 1;
      leftOutOffTheRoom += (rows[next].bounce & ~1) != 0;
    }
    ASSERT_EQ(bounces[k].number(), expected) << "frame " << k << ", tick " << tick;
    if (!first) {
      ASSERT_FALSE(places[3 * k].isNumber()) << "frame " << k;
      continue;
    }
    const bool offTheBox = (rows[*first].bounce & 1) != 0;
    ASSERT_TRUE(!offTheBox || *first > 0);
    const Row& at = rows[offTheBox ? *first - 1 : *first];
    for (std::size_t c = 0; c < 3; ++c) {
      ASSERT_EQ(places[3 * k + c].number(), at.ball[c]) << "frame " << k << ", tick " << *first;
    }
  }
  EXPECT_GT(leftOutOffTheBox, 5);
  EXPECT_GT(leftOutOffTheRoom, 100);
}

/// The plots' panel `id`, from its opening tag to the next panel or the end.
std::string panelOf(const std::string& plots, const std::string& id) {
  // Returns an empty string if there is no such panel. The search for the next one starts a
  // character further on, so as not to find the same tag again. With no next panel the length is
  // clamped to the end of the text, so in a page the last panel also includes whatever follows the
  // plots.
  const std::size_t at = plots.find("<svg class=\"plot\" id=\"plot-" + id + "\"");
  if (at == std::string::npos) return "";
  return plots.substr(at, plots.find("<svg class=\"plot\"", at + 1) - at);
}

/// The texts of the elements <text> in `svg` that `attribute` marks, in order.
std::vector<std::string> textsWith(const std::string& svg, const std::string& attribute) {
  std::vector<std::string> texts;
  // `attribute` goes into the pattern unescaped, so a caller may join two attributes with [^>]*.
  // The text may not contain a tag, so a <text> built of <tspan> parts is passed over.
  const std::regex text("<text [^>]*" + attribute + "[^>]*>([^<]*)</text>");
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), text); it != std::sregex_iterator();
       ++it) {
    texts.push_back((*it)[1]);
  }
  return texts;
}

TEST_F(ReplayOutputTest, PlotsAreASvgFileOfFourPanelsWithAxesAndUnits) {
  const SimRun run = runScript(
      "tolvek_moving 1\ntolvek_x_speed 4\ntolvek_x_moving_distance 200\ntolvek_place\n"
      "sim_ball 100 200 1500 0 0 0\nsim_tick 600\n",
      {"--plot", path("p.svg")});
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("plots: " + path("p.svg") + "\n"), std::string::npos);
  const std::string svg = read("p.svg");
  std::string problem;
  EXPECT_TRUE(wellFormed(svg, problem)) << problem;
  for (const char* id : {"height", "speed", "offset", "bounces"}) {
    const std::string panel = panelOf(svg, id);
    ASSERT_FALSE(panel.empty()) << id;
    // 600 ticks are numbered 0 to 599. The mark for 5 s would belong to tick 600, just past the
    // end, so the labels stop at 4 s.
    EXPECT_NE(panel.find("data-first=\"0\" data-last=\"599\""), std::string::npos) << id;
    // Time in seconds, at whole seconds over the session's 5.
    EXPECT_EQ(textsWith(panel, "dy=\"15\""),
              (std::vector<std::string>{"0 s", "1 s", "2 s", "3 s", "4 s"}))
        << id;
  }
  // Each value axis names its unit and runs in a few round steps: the height and the
  // speed from 0, the box's offset (it swings 204 each way along X) on both sides of a
  // brighter zero line.
  const std::string height = panelOf(svg, "height");
  EXPECT_NE(height.find(">ball height</tspan><tspan fill=\"#8791a5\"> (units)<"),
            std::string::npos);
  EXPECT_EQ(textsWith(height, "text-anchor=\"end\"").front(), "0");
  const std::string speed = panelOf(svg, "speed");
  EXPECT_NE(speed.find("> (units/s)<"), std::string::npos);
  EXPECT_EQ(textsWith(speed, "text-anchor=\"end\"").front(), "0");
  const std::string offset = panelOf(svg, "offset");
  EXPECT_NE(offset.find(">box offset (units): </tspan>"), std::string::npos);
  // The marks are multiples of 200, and since 204 lies just beyond 200 the axis extends to 400 on
  // both sides. Zero is then exactly in the middle, which is why the zero line is looked for at
  // 50%.
  EXPECT_EQ(textsWith(offset, "text-anchor=\"end\""),
            (std::vector<std::string>{"-400", "-200", "0", "200", "400"}));
  EXPECT_NE(offset.find("y1=\"50%\" y2=\"50%\" stroke=\"#6b7892\""), std::string::npos)
      << "no zero line";
  std::size_t polylines = 0;
  for (std::size_t at = offset.find("<polyline"); at != std::string::npos;
       at = offset.find("<polyline", at + 1)) {
    ++polylines;
  }
  // The offset has three components, X, Y and Z, and each is drawn as its own line.
  EXPECT_EQ(polylines, 3u);
  // The values fill the area's own coordinates, which are the picture's pixels.
  EXPECT_NE(height.find("viewBox=\"0 0 640 100\" preserveAspectRatio=\"none\""), std::string::npos);
  EXPECT_NE(height.find(" x=\"64\" y=\"26\" width=\"640\" height=\"100\""), std::string::npos);
  EXPECT_EQ(textsWith(panelOf(svg, "bounces"), "text-anchor=\"end\""),
            (std::vector<std::string>{"box", "room"}));
}

TEST_F(ReplayOutputTest, PagePlotsLeaveTimeToTheScriptAndSizeLabelsInTheType) {
  const SimRun run = runScript("tolvek_place\nsim_ball 100 200 1500 0 0 0\nsim_tick 600\n",
                               {"--replay", path("r.html")});
  ASSERT_EQ(run.status, 0) << run.out;
  const std::string page = read("r.html");
  for (const char* id : {"height", "speed", "offset", "bounces"}) {
    const std::string panel = panelOf(page, id);
    ASSERT_FALSE(panel.empty()) << id;
    // Marked as wide as the panel is shown, by the page's script.
    EXPECT_NE(panel.find("<g class=\"time-axis\"></g>"), std::string::npos) << id;
    // The labels end in " s" once they are written, so finding none shows that the time axis was
    // left empty for the script.
    EXPECT_EQ(panel.find(" s</text>"), std::string::npos) << id;
    EXPECT_NE(panel.find("<text y=\"-0.75em\""), std::string::npos) << id << ": the title";
    EXPECT_FALSE(textsWith(panel, "x=\"-0.50em\"[^>]*dy=\"0.33em\"").empty()) << id;
    // Only the panel's opening tag is searched, because a font size set there would override the
    // type that the labels, placed in em, should take from the page.
    EXPECT_EQ(panel.substr(0, panel.find('>')).find("font-size"), std::string::npos)
        << id << ": the page's type";
  }
}

struct EmptySessionCase {
  const char* name;
  const char* script;
  /// The sentence in each panel, height, speed, offset and bounces; "" for none.
  std::vector<std::string> sentences;
  friend void PrintTo(const EmptySessionCase& c, std::ostream* os) { *os << c.name; }
};

// The simulator's fixture is already a test class, so the parameter comes in through
// WithParamInterface and not through a second test base.
class EmptySession : public ReplayOutputTest,
                     public ::testing::WithParamInterface<EmptySessionCase> {};

TEST_P(EmptySession, SaysWhatIsMissingInPlaceOfItsPlot) {
  const EmptySessionCase& c = GetParam();
  const SimRun run = runScript(c.script, {"--plot", path("p.svg"), "--replay", path("r.html")});
  ASSERT_EQ(run.status, 0) << run.out;
  const std::string svg = read("p.svg");
  std::string problem;
  EXPECT_TRUE(wellFormed(svg, problem)) << problem;
  const std::string page = read("r.html");
  const char* ids[] = {"height", "speed", "offset", "bounces"};
  for (std::size_t i = 0; i < 4; ++i) {
    // The same sentences are expected in the file and in the page, so both are put through the
    // same checks.
    for (const std::string* plots : {&svg, &page}) {
      const std::string panel = panelOf(*plots, ids[i]);
      ASSERT_FALSE(panel.empty()) << ids[i];
      const std::vector<std::string> sentence = textsWith(panel, "x=\"50%\" y=\"50%\"");
      if (c.sentences[i].empty()) {
        EXPECT_TRUE(sentence.empty()) << ids[i];
        // The nested <svg> is the plotting area. It shows that a panel without a sentence has an
        // actual plot and is not just empty.
        EXPECT_NE(panel.find("<svg width=\"100%\""), std::string::npos) << ids[i];
      } else {
        EXPECT_EQ(sentence, std::vector<std::string>{c.sentences[i]}) << ids[i];
        EXPECT_EQ(panel.find("<polyline"), std::string::npos) << ids[i];
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EmptySession,
    ::testing::Values(
        EmptySessionCase{"NoBall",
                         "tolvek_place\nsim_tick 60\n",
                         {"no ball in this session", "no ball in this session", "",
                          "no bounces in this session"}},
        EmptySessionCase{"NoBox",
                         "sim_ball 0 0 300 0 0 -900\nsim_tick 60\n",
                         {"", "", "the box was never on", ""}},
        EmptySessionCase{"NoCar",
                         "tolvek_place\nsim_car none\nsim_ball 0 0 300 0 0 0\nsim_tick 60\n",
                         {"", "", "no car to measure the box from", "no bounces in this session"}}),
    [](const ::testing::TestParamInfo<EmptySessionCase>& info) { return info.param.name; });

TEST_F(ReplayOutputTest, ASessionWithoutTicksIsASentence) {
  const SimRun run = runScript("", {"--plot", path("p.svg"), "--replay", path("r.html")});
  ASSERT_EQ(run.status, 0) << run.out;
  const std::string svg = read("p.svg");
  std::string problem;
  EXPECT_TRUE(wellFormed(svg, problem)) << problem;
  const std::string sentence = "The session ran no ticks: there is nothing to plot.";
  EXPECT_NE(svg.find(">" + sentence + "</text>"), std::string::npos) << svg;
  // With no ticks at all the four panels are missing altogether and one sentence replaces them,
  // unlike a session lacking only its ball, box or car, where each panel remains.
  EXPECT_EQ(svg.find("class=\"plot\""), std::string::npos);
  const std::string page = read("r.html");
  EXPECT_NE(page.find("<p class=\"plots-empty\">" + sentence + "</p>"), std::string::npos);
  EXPECT_EQ(page.find("class=\"plot\""), std::string::npos);
}

TEST_F(ReplayOutputTest, FilesThatCannotBeWrittenAreErrors) {
  // A page that cannot be written ends the run.
  SimRun run = runScript("sim_replay\nsim_replay " + path("no/such/r.html") + "\nsim_tick\n");
  // The first sim_replay lacks its file name, which is reported with its line number while the
  // script goes on. The second cannot write its page and stops the run with status 3, so the
  // sim_tick after it is not reached and the summary counts 0 ticks.
  EXPECT_EQ(run.status, 3);
  EXPECT_NE(run.out.find("<stdin>:1: error: sim_replay: got 0 arguments; usage: sim_replay FILE\n"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.err.find("cannot write the replay page \"" + path("no/such/r.html") +
                         "\": No such file or directory"),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.out.find("summary: 0 ticks"), std::string::npos) << run.out;
  run = runSim({"--csv", path("no/such/w.csv"), "-"});
  // Status 2 is for a command line that cannot be carried out, here a table path in a missing
  // directory and then an option without its value. Status 3 above is for a run that failed on the
  // way.
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("the table \"" + path("no/such/w.csv") + "\" cannot be written: "),
            std::string::npos)
      << run.err;
  run = runSim({"--plot"});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("--plot needs a value"), std::string::npos);
}

}  // namespace
}  // namespace tolvek::test
