#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "SimulatorFixture.h"

namespace tolvek::test {
namespace {

/// True when every tag of `xml` is closed in order (no comments or CDATA expected).
bool wellFormed(const std::string& xml, std::string& problem) {
  std::vector<std::string> open;
  std::size_t at = xml.find("?>");
  if (xml.rfind("<?xml", 0) != 0 || at == std::string::npos) {
    problem = "no XML declaration";
    return false;
  }
  while ((at = xml.find('<', at)) != std::string::npos) {
    const std::size_t end = xml.find('>', at);
    if (end == std::string::npos) {
      problem = "a tag is not closed";
      return false;
    }
    const std::string tag = xml.substr(at + 1, end - at - 1);
    at = end + 1;
    if (tag.starts_with('/')) {
      if (open.empty() || open.back() != tag.substr(1)) {
        problem = "</" + tag.substr(1) + "> closes " + (open.empty() ? "nothing" : open.back());
        return false;
      }
      open.pop_back();
    } else if (!tag.ends_with('/')) {
      open.push_back(tag.substr(0, tag.find(' ')));
    }
  }
  if (!open.empty()) problem = "<" + open.back() + "> is never closed";
  return open.empty();
}

using PictureTest = SimulatorTest;

TEST_F(PictureTest, PictureIsWellFormedAndShowsThePluginLines) {
  const SimRun run = runScript("tolvek_place\nsim_ball 300 200 700 0 0 0\nsim_tick 20\nsim_svg " +
                               path("p.svg") + "\n");
  ASSERT_EQ(run.status, 0) << run.out;
  const std::string svg = read("p.svg");
  std::string problem;
  EXPECT_TRUE(wellFormed(svg, problem)) << problem;
  EXPECT_NE(svg.find("width=\"1280\" height=\"720\""), std::string::npos);

  const std::size_t group = svg.find("<g id=\"plugin-lines\"");
  ASSERT_NE(group, std::string::npos);
  const std::string lines = svg.substr(group, svg.find("</g>", group) - group);
  const std::regex white("<line [^>]*stroke=\"rgb\\(255,255,255\\)\" stroke-opacity=\"1\"/>");
  EXPECT_EQ(std::distance(std::sregex_iterator(lines.begin(), lines.end(), white), {}), 12);
  EXPECT_NE(svg.find("<circle id=\"ball\""), std::string::npos);
  EXPECT_NE(svg.find("<polyline"), std::string::npos);
  EXPECT_NE(svg.find("<text x=\"12\" y=\"20\">tolvek-sim, tick 20, free play on</text>"),
            std::string::npos);
}

TEST_F(PictureTest, LinesStandWhereThePluginDrewThem) {
  // The trace's DrawLine records and the picture's lines are the same pixels.
  runScript("tolvek_place\nsim_tick\nsim_svg " + path("p.svg") + "\n",
            {"--trace", path("t.jsonl")});
  const std::string trace = read("t.jsonl");
  const std::string svg = read("p.svg");
  const std::regex drawn("\"from\":\\[(-?\\d+),(-?\\d+)\\],\"to\":\\[(-?\\d+),(-?\\d+)\\]");
  int count = 0;
  for (auto it = std::sregex_iterator(trace.begin(), trace.end(), drawn);
       it != std::sregex_iterator(); ++it, ++count) {
    const std::smatch& m = *it;
    const std::string line = "<line x1=\"" + m[1].str() + "\" y1=\"" + m[2].str() + "\" x2=\"" +
                             m[3].str() + "\" y2=\"" + m[4].str() + "\" stroke=\"rgb(";
    EXPECT_NE(svg.find(line), std::string::npos) << line;
  }
  EXPECT_EQ(count, 12);
}

TEST_F(PictureTest, DefaultCameraSeesTheWholeBoxAtTheCar) {
  runScript("tolvek_place\nsim_tick\n", {"--trace", path("t.jsonl")});
  const std::string trace = read("t.jsonl");
  const std::regex projected(
      "\"op\":\"Project\",\"point\":\\[[^\\]]*\\],\"value\":\\[(-?\\d+),(-?\\d+)\\]");
  int count = 0;
  for (auto it = std::sregex_iterator(trace.begin(), trace.end(), projected);
       it != std::sregex_iterator(); ++it, ++count) {
    const int x = std::stoi((*it)[1]);
    const int y = std::stoi((*it)[2]);
    EXPECT_TRUE(x >= 0 && x < 1280 && y >= 0 && y < 720) << x << "," << y;
  }
  EXPECT_EQ(count, 24);
}

}  // namespace
}  // namespace tolvek::test
