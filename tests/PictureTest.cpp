/*
 * Runs simulator scripts and checks the SVG picture and the call trace they leave in the test's
 * own folder. The picture is tested as XML and for the elements it must hold, then its lines are
 * compared with the pixels the plug-in passed to DrawLine. The last test uses the Project records
 * to check that the default camera keeps the box on the canvas.
 */
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "SimulatorFixture.h"
#include "TraceRecords.h"
#include "WellFormedXml.h"

namespace tolvek::test {
namespace {

using PictureTest = SimulatorTest;

TEST_F(PictureTest, PictureIsWellFormedAndShowsThePluginLines) {
  const SimRun run = runScript("tolvek_place\nsim_ball 300 200 700 0 0 0\nsim_tick 20\nsim_svg " +
                               path("p.svg") + "\n");
  ASSERT_EQ(run.status, 0) << run.out;
  const std::string svg = read("p.svg");
  std::string problem;
  EXPECT_TRUE(wellFormed(svg, problem)) << problem;
  EXPECT_NE(svg.find("width=\"1280\" height=\"720\""), std::string::npos);

  // Only this group is searched, so that line elements elsewhere in the picture cannot add to the
  // count.
  const std::size_t group = svg.find("<g id=\"plugin-lines\"");
  ASSERT_NE(group, std::string::npos);
  const std::string lines = svg.substr(group, svg.find("</g>", group) - group);
  const std::regex white("<line [^>]*stroke=\"rgb\\(255,255,255\\)\" stroke-opacity=\"1\"/>");
  // A box has 12 edges, each drawn as one line.
  EXPECT_EQ(std::distance(std::sregex_iterator(lines.begin(), lines.end(), white), {}), 12);
  EXPECT_NE(svg.find("<circle id=\"ball\""), std::string::npos);
  EXPECT_NE(svg.find("<polyline"), std::string::npos);
  EXPECT_NE(svg.find("<text x=\"12\" y=\"20\">tolvek-sim, tick 20, free play on</text>"),
            std::string::npos);
}

/// The two whole numbers of a pixel in a trace record.
std::pair<int, int> pixelOf(const JsonValue& value) {
  // The field must be an array: array() gives null for anything else, and it is dereferenced
  // unchecked.
  const JsonValue::Array& xy = *value.array();
  return {static_cast<int>(xy.at(0).number()), static_cast<int>(xy.at(1).number())};
}

TEST_F(PictureTest, LinesStandWhereThePluginDrewThem) {
  // The trace's DrawLine records and the picture's lines are the same pixels.
  runScript("tolvek_place\nsim_tick\nsim_svg " + path("p.svg") + "\n",
            {"--trace", path("t.jsonl")});
  const std::string svg = read("p.svg");
  const std::vector<TraceRecord> drawn = callsTo(traceRecords(read("t.jsonl")), "DrawLine");
  for (const TraceRecord& record : drawn) {
    const auto [x1, y1] = pixelOf(record.field("from"));
    const auto [x2, y2] = pixelOf(record.field("to"));
    // The closing quotes keep y2=\"12\" from matching 120. The text stops before the colour, which
    // is not compared here.
    const std::string line = "<line x1=\"" + std::to_string(x1) + "\" y1=\"" + std::to_string(y1) +
                             "\" x2=\"" + std::to_string(x2) + "\" y2=\"" + std::to_string(y2) +
                             "\" stroke=\"rgb(";
    EXPECT_NE(svg.find(line), std::string::npos) << line;
  }
  // Without this count an empty trace would pass, since the loop would check nothing.
  EXPECT_EQ(drawn.size(), 12u);
}

TEST_F(PictureTest, DefaultCameraSeesTheWholeBoxAtTheCar) {
  runScript("tolvek_place\nsim_tick\n", {"--trace", path("t.jsonl")});
  const std::vector<TraceRecord> projected = callsTo(traceRecords(read("t.jsonl")), "Project");
  for (const TraceRecord& record : projected) {
    const auto [x, y] = pixelOf(record.field("value"));
    EXPECT_TRUE(x >= 0 && x < 1280 && y >= 0 && y < 720) << x << "," << y;
  }
  // Twice the 12 lines of the box, one projection for each end.
  EXPECT_EQ(projected.size(), 24u);
}

}  // namespace
}  // namespace tolvek::test
