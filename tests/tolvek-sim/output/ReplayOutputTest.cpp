#include <gtest/gtest.h>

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
#include "testhost/NumberText.h"
#include "tolvek-sim/platform/FileUrl.h"

namespace tolvek::test {
namespace {

using ReplayOutputTest = SimulatorTest;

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
  for (TraceRecord& record : callsTo(traceRecords(trace), op)) {
    const JsonValue* of = record.value.find("actor");
    if (record.tick() != tick || (!actor.empty() && (!of || of->string() != actor))) continue;
    found.push_back(std::move(record));
  }
  return found;
}

const JsonValue::Array& array(const JsonValue& object, const char* key) {
  return *object.find(key)->array();
}

TEST_F(ReplayOutputTest, TheTableHoldsTheWorldOfEveryTick) {
  const SimRun run = runScript(
      "tolvek_place\nsim_ball 100 200 967 30 -20 -1000\nsim_tick 2\nsim_ball 2000 0 95 0 0 -700\n"
      "sim_tick\nsim_ball none\nsim_tick\n",
      {"--csv", path("w.csv"), "--trace", path("t.jsonl")});
  ASSERT_EQ(run.status, 0) << run.out;
  const std::vector<std::string> rows = lines(read("w.csv"));
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0],
            "tick,ball_x,ball_y,ball_z,ball_vx,ball_vy,ball_vz,box_min_x,box_min_y,box_min_z,"
            "box_max_x,box_max_y,box_max_z,bounce");
  // Thrown back up by the box, then dropped on the floor, then gone.
  EXPECT_TRUE(rows[1].starts_with("0,")) << rows[1];
  EXPECT_TRUE(rows[1].ends_with(",-500,-500,17,500,500,1017,box")) << rows[1];
  EXPECT_TRUE(rows[2].starts_with("1,") && rows[2].ends_with(",1017,")) << rows[2];
  EXPECT_TRUE(rows[3].starts_with("2,2000,0,")) << rows[3];
  EXPECT_TRUE(rows[3].ends_with(",floor")) << rows[3];
  EXPECT_EQ(rows[4], "3,,,,,,,-500,-500,17,500,500,1017,");

  // The ball's columns are its location and velocity after the tick, as the plug-in reads
  // them on the next one.
  const std::string trace = read("t.jsonl");
  std::ostringstream expected;
  expected << '0';
  for (const char* op : {"GetLocation", "GetVelocity"}) {
    const std::vector<TraceRecord> calls = callsAt(trace, 1, op, "ball");
    ASSERT_EQ(calls.size(), 1u) << op;
    for (const JsonValue& v : *calls[0].field("value").array()) {
      expected << ',' << testhost::floatText(static_cast<float>(v.number()));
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
  EXPECT_EQ(array(frames, "bounce")[0].number(), 1) << "the box threw the ball back";
  // Each frame keeps the camera it was seen from.
  ASSERT_EQ(array(*data, "views").size(), 2u);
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
  EXPECT_EQ(array(*mid->find("frames"), "tick").size(), 5u);
}

TEST_F(ReplayOutputTest, ALongSessionIsSampled) {
  const SimRun run = runScript("sim_fps 0\nsim_ball 0 0 500 900 700 0\nsim_tick 45000\n",
                               {"--replay", path("r.html"), "--plot", path("p.svg")});
  ASSERT_EQ(run.status, 0) << run.out;
  const std::optional<JsonValue> data = pageData(read("r.html"));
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

TEST_F(ReplayOutputTest, PlotsAreASvgFileOfFourPanels) {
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
    EXPECT_NE(svg.find(std::string("<g class=\"plot\" id=\"plot-") + id + "\""), std::string::npos)
        << id;
  }
  EXPECT_NE(svg.find("data-first=\"0\" data-last=\"599\""), std::string::npos);
  // The box swings 200 each way along X: its offset's labels say so.
  const std::size_t offset = svg.find("id=\"plot-offset\"");
  const std::string panel = svg.substr(offset, svg.find("</g>", offset) - offset);
  EXPECT_NE(panel.find(">204</text>"), std::string::npos) << panel.substr(0, 1200);
  EXPECT_NE(panel.find(">-204</text>"), std::string::npos);
  std::size_t polylines = 0;
  for (std::size_t at = panel.find("<polyline"); at != std::string::npos;
       at = panel.find("<polyline", at + 1)) {
    ++polylines;
  }
  EXPECT_EQ(polylines, 3u);
}

TEST_F(ReplayOutputTest, FilesThatCannotBeWrittenAreErrors) {
  // A page that cannot be written ends the run.
  SimRun run = runScript("sim_replay\nsim_replay " + path("no/such/r.html") + "\nsim_tick\n");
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
