// The session's picture: the box, its lines and the ball's path where they were, all of it finite.
#include <gtest/gtest.h>

#include <array>

#include <algorithm>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "PageData.h"
#include "SimulatorFixture.h"
#include "TraceRecords.h"
#include "WellFormedXml.h"
#include "box/BoxEdges.h"
#include "testhost/Camera.h"
#include "tolvek-sim/output/Picture.h"
#include "tolvek-sim/output/Scene.h"

namespace tolvek::test {
namespace {

constexpr double kMargin = tolvek_sim::kPictureMargin;

using PictureTest = SimulatorTest;

/// Every number in the attributes of an SVG (coordinates, sizes, points), as written.
std::vector<double> numbersIn(const std::string& svg) {
  std::vector<double> numbers;
  const std::regex attribute("\\b(x1|y1|x2|y2|cx|cy|r|points)=\"([^\"]*)\"");
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), attribute);
       it != std::sregex_iterator(); ++it) {
    std::string text = (*it)[2];
    for (char& c : text) {
      if (c == ',') c = ' ';
    }
    std::istringstream values(text);
    for (std::string word; values >> word;) numbers.push_back(std::stod(word));
  }
  return numbers;
}

/// The drawn lines of a group of the picture, as "x1 y1 x2 y2".
std::vector<std::string> linesOf(const std::string& svg, const std::string& group) {
  const std::size_t start = svg.find("<g id=\"" + group + "\"");
  const std::string part = svg.substr(start, svg.find("</g>", start) - start);
  const std::regex line("<line x1=\"(-?\\d+)\" y1=\"(-?\\d+)\" x2=\"(-?\\d+)\" y2=\"(-?\\d+)\"");
  std::vector<std::string> lines;
  for (auto it = std::sregex_iterator(part.begin(), part.end(), line); it != std::sregex_iterator();
       ++it) {
    lines.push_back((*it)[1].str() + " " + (*it)[2].str() + " " + (*it)[3].str() + " " +
                    (*it)[4].str());
  }
  return lines;
}

/// A ball, a car and lines reaching behind the camera: what the picture writes stays on or
/// near the canvas, and the ball's radius lies between 1 pixel and the canvas's size.
struct HostileView {
  const char* name;
  std::string script;
  friend void PrintTo(const HostileView& v, std::ostream* os) { *os << v.name; }
};

class HostilePicture : public PictureTest, public ::testing::WithParamInterface<HostileView> {};

TEST_P(HostilePicture, StaysFiniteAndNearTheCanvas) {
  const SimRun run = runScript(GetParam().script + "sim_svg " + path("p.svg") + "\n");
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  const std::string svg = read("p.svg");
  std::string problem;
  EXPECT_TRUE(wellFormed(svg, problem)) << problem;
  for (const double n : numbersIn(svg)) {
    ASSERT_TRUE(n >= -kMargin && n <= 1280 + kMargin) << n << " in\n" << svg;
  }
  const std::smatch radius = [&] {
    std::smatch m;
    std::regex_search(svg, m, std::regex("<circle id=\"ball\"[^>]* r=\"([^\"]+)\""));
    return m;
  }();
  if (!radius.empty()) {
    EXPECT_GE(std::stod(radius[1]), 1);
    EXPECT_LE(std::stod(radius[1]), 1280);
  }
  EXPECT_FALSE(linesOf(svg, "room").empty()) << "the floor in front is drawn";
}

INSTANTIATE_TEST_SUITE_P(
    Views, HostilePicture,
    ::testing::Values(
        // The ball a few tenths of a unit in front of the default camera's eye.
        HostileView{"BallAtTheEye", "sim_ball -2592.3 -1894.4 1496.9 0 0 0\n"},
        HostileView{"BallBehindTheEye", "sim_ball -2700 -2000 1550 0 0 0\n"},
        HostileView{"CameraOnTheFloorGrid", "sim_camera 0 0 1 1000 0 1\ntolvek_place\nsim_tick\n"},
        HostileView{"CarAndBoxAroundTheEye",
                    "sim_camera 0 0 100 1000 0 100 170\ntolvek_place\nsim_ball 1 1 100 0 0 0\n"
                    "sim_tick\n"},
        HostileView{"FarAway", "sim_ball 1e6 0 0 0 0 0\nsim_car 0 -1e6 1e6\n"},
        HostileView{"TinyCanvas", "sim_canvas 1 1\ntolvek_place\nsim_ball 0 0 600 0 0 0\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PictureGeometry, APathThroughTheCameraPlaneIsCutAtTheNearPlane) {
  // The camera at (0, 0, 100) looks along +X; its right is +Y. The path runs from 1000 in
  // front, 200 to the right, to 1000 behind: it leaves the view at its right edge.
  std::string error;
  const auto camera = testhost::Camera::make({0, 0, 100}, {1000, 0, 100}, 90, error);
  const tolvek_sim::BallPhysics physics;
  const tolvek_sim::View view{*camera, {1280, 720}, physics.shape, physics.ballRadius};
  // The picture of a recording whose ball went from `from` to `to` in a tick.
  const auto picture = [&](const Vector& from, const Vector& to) {
    tolvek_sim::Recording recording;
    testhost::World world;
    world.balls = {testhost::Body{from, {}}};
    recording.endTick(0, world, view);
    world.balls.front().location = to;
    recording.endTick(1, world, view);
    return tolvek_sim::svgPicture({{1280, 720}, &*camera, &world, &physics, {}, &recording, {}});
  };
  // 640 + 200 * 640 / 1000 = 768; the cut end lies far right, where the margin ends.
  std::string svg = picture({1000, 200, 100}, {-1000, 200, 100});
  EXPECT_NE(svg.find("<polyline points=\"768,360 1344,360\"/>"), std::string::npos) << svg;

  svg = picture({-1000, 200, 100}, {1000, 200, 100});
  EXPECT_NE(svg.find("<polyline points=\"1344,360 768,360\"/>"), std::string::npos) << svg;

  svg = picture({-1000, 200, 100}, {-10, -5, 100});
  EXPECT_EQ(svg.find("<polyline"), std::string::npos) << "wholly behind, it is left out";
}

/// The attribute `name` of each element `element` in `svg` that has it, in order. (No
/// regular expression: the standard library's recurses along a long path's points.)
std::vector<std::string> attributesOf(const std::string& svg, const std::string& element,
                                      const std::string& name) {
  std::vector<std::string> values;
  for (std::size_t at = svg.find("<" + element + " "); at != std::string::npos;
       at = svg.find("<" + element + " ", at + 1)) {
    const std::size_t end = svg.find('>', at);
    const std::size_t value = svg.find(" " + name + "=\"", at);
    if (value > end) continue;
    const std::size_t from = value + name.size() + 3;
    values.push_back(svg.substr(from, svg.find('"', from) - from));
  }
  return values;
}

/// The points of a polyline, "x,y" each.
std::vector<std::string> pointsOf(const std::string& points) {
  std::istringstream in(points);
  std::vector<std::string> result;
  for (std::string point; in >> point;) result.push_back(point);
  return result;
}

/// The centre of the picture's ball, "x,y".
std::string ballCentre(const std::string& svg) {
  std::smatch m;
  if (!std::regex_search(svg, m,
                         std::regex("<circle id=\"ball\" cx=\"(-?\\d+)\" cy=\"(-?\\d+)\""))) {
    return "none";
  }
  return m[1].str() + "," + m[2].str();
}

TEST_F(PictureTest, ThePathBreaksWhereABallIsPutDownAndRingsMarkEveryBounce) {
  // The first ball bounces on the box's top, the second drops to the floor, the third is
  // put down just before the picture.
  const SimRun run = runScript(
      "tolvek_place\nsim_ball 300 200 1300 0 0 -300\nsim_tick 240\nsim_ball -1500 0 300 0 0 0\n"
      "sim_tick 120\nsim_ball 1500 -1500 600 0 0 0\nsim_svg " +
      path("p.svg") + "\n");
  ASSERT_EQ(run.status, 0) << run.out;
  const std::string svg = read("p.svg");
  const std::vector<std::string> paths = attributesOf(svg, "polyline", "points");
  ASSERT_EQ(paths.size(), 2u) << "a piece for each ball that has moved\n" << svg;
  EXPECT_NE(pointsOf(paths.back()).back(), ballCentre(svg))
      << "the path runs on to a ball put down since";
  const std::vector<std::string> rings = attributesOf(svg, "circle", "stroke");
  EXPECT_GE(std::count(rings.begin(), rings.end(), tolvek_sim::scene::kBoxBounce.color), 1);
  EXPECT_EQ(std::count(rings.begin(), rings.end(), tolvek_sim::scene::kRoomBounce.color), 1)
      << "the second ball's landing";
}

TEST_F(PictureTest, TheLongestSessionsPathEndsAtTheBall) {
  // A ball flying about the arena without loss for a million ticks, seen whole from high
  // up: by then the recording keeps a frame every 64 ticks, and the session's last tick,
  // 37 past a million, is not one of them. The path runs on from the latest frame to the
  // ball.
  constexpr std::int64_t kLastTick = 1'000'036;
  const SimRun run = runScript(
      "sim_fps 0\nsim_restitution 1\nsim_drag 0\nsim_camera 0 -14000 9000 0 0 500\nsim_tick 37\n"
      "sim_ball 0 0 500 900 700 0\nsim_tick 1000000\nsim_svg " +
          path("p.svg") + "\n",
      {"--replay", path("r.html")});
  ASSERT_EQ(run.status, 0) << run.out;
  const std::string svg = read("p.svg");
  const std::vector<std::string> paths = attributesOf(svg, "polyline", "points");
  ASSERT_FALSE(paths.empty());
  const std::vector<std::string> points = pointsOf(paths.back());
  ASSERT_GE(points.size(), 2u);
  EXPECT_EQ(points.back(), ballCentre(svg));

  // The point before is where the latest frame, less than a frame's ticks before the end,
  // has the ball.
  const std::optional<JsonValue> data = pageData(read("r.html"));
  ASSERT_TRUE(data);
  const auto stride = static_cast<std::int64_t>(data->find("stride")->number());
  EXPECT_EQ(stride, 64);
  const JsonValue& frames = *data->find("frames");
  const double latestTick = frames.find("tick")->array()->back().number();
  EXPECT_LT(latestTick, kLastTick);
  EXPECT_GT(latestTick, kLastTick - stride);
  const JsonValue::Array& balls = *frames.find("ball")->array();
  const auto coordinate = [&](std::size_t fromEnd) {
    return static_cast<float>(balls[balls.size() - fromEnd].number());
  };
  std::string error;
  const auto camera = testhost::Camera::make({0, -14000, 9000}, {0, 0, 500}, 90, error);
  const Vector2 pixel = camera->project({coordinate(3), coordinate(2), coordinate(1)}, {1280, 720});
  EXPECT_EQ(points[points.size() - 2], std::to_string(pixel.x) + "," + std::to_string(pixel.y));
}

/// The box at the car (0, 0, 17) with its default size, as `camera` shows it on the
/// default canvas: each edge's ends, as the picture writes them.
std::vector<std::string> boxSeenBy(const testhost::Camera& camera) {
  std::vector<std::string> lines;
  for (const BoxEdge& edge : kBoxEdges) {
    const Vector2 a =
        camera.project(boxCorner({0, 0, 517}, {500, 500, 500}, edge.first), {1280, 720});
    const Vector2 b =
        camera.project(boxCorner({0, 0, 517}, {500, 500, 500}, edge.second), {1280, 720});
    lines.push_back(std::to_string(a.x) + " " + std::to_string(a.y) + " " + std::to_string(b.x) +
                    " " + std::to_string(b.y));
  }
  return lines;
}

TEST_F(PictureTest, TheBoxIsSeenFromThePicturesCamera) {
  std::string error;
  const auto camera = testhost::Camera::make({3000, 200, 900}, {0, 0, 500}, 70, error);
  ASSERT_TRUE(camera) << error;
  // Drawn from another camera before the change, and with no frame drawn since.
  runScript(
      "tolvek_place\nsim_tick\nsim_fps 0\nsim_tick 3\nsim_camera 3000 200 900 0 0 500 70\n"
      "sim_svg " +
      path("p.svg") + "\n");
  const std::string svg = read("p.svg");
  EXPECT_EQ(linesOf(svg, "plugin-lines"), boxSeenBy(*camera));
  EXPECT_NE(linesOf(svg, "plugin-lines"), linesOf(svg, "car")) << "the car is its own box";
}

TEST_F(PictureTest, WithoutFramesThePictureStillShowsTheBox) {
  runScript("sim_fps 0\ntolvek_place\nsim_tick 5\nsim_svg " + path("p.svg") + "\n");
  std::string error;
  const auto camera = testhost::Camera::make({-2600, -1900, 1500}, {0, 0, 450}, 90, error);
  EXPECT_EQ(linesOf(read("p.svg"), "plugin-lines"), boxSeenBy(*camera));
}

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
  EXPECT_NE(svg.find("<text x=\"12\" y=\"20\">tolvek-sim, tick 20 (0.17 s), free play on</text>"),
            std::string::npos);
}

/// The first line of the picture's group `id` after the text `after`: x1, y1, x2, y2.
std::array<int, 4> lineAfter(const std::string& svg, const std::string& id,
                             const std::string& after) {
  const std::size_t group = svg.find("<g id=\"" + id + "\"");
  const std::string inside = svg.substr(group, svg.find("</g>", group) - group);
  const std::size_t at = inside.find(after);
  std::smatch m;
  const std::string rest = at == std::string::npos ? "" : inside.substr(at);
  if (!std::regex_search(
          rest, m, std::regex("x1=\"(-?\\d+)\" y1=\"(-?\\d+)\" x2=\"(-?\\d+)\" y2=\"(-?\\d+)\""))) {
    return {};
  }
  return {std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4])};
}

// The picture explains itself: a key of its colours, and arrows for the world's axes as
// the camera turns them.
TEST_F(PictureTest, HasAKeyAndAnAxisMarker) {
  const auto picture = [&](const std::string& lines) {
    runScript(lines + "sim_svg " + path("k.svg") + "\n");
    return read("k.svg");
  };
  const std::string svg = picture("sim_camera 0 -3000 500 0 0 400\n");
  for (const tolvek_sim::scene::KeyEntry& entry : tolvek_sim::scene::kKey) {
    EXPECT_NE(svg.find(std::string(">") + entry.name + "</text>"), std::string::npos) << entry.name;
  }
  // The arrow of +X points the way the camera projects the world's X axis.
  std::string error;
  const auto camera = testhost::Camera::make({0, -3000, 500}, {0, 0, 400}, 90, error);
  const Vector2 origin = camera->project({0, 0, 400}, {1280, 720});
  const Vector2 alongX = camera->project({500, 0, 400}, {1280, 720});
  const std::array<int, 4> x = lineAfter(svg, "axes", "");
  EXPECT_EQ(x[2] > x[0], alongX.x > origin.x) << "+X points the way X runs";
  EXPECT_NE(x[2], x[0]);
  const std::array<int, 4> z = lineAfter(svg, "axes", "+Y</text>");
  EXPECT_EQ(z[0], z[2]) << "+Z stands straight up for an upright camera";
  EXPECT_LT(z[3], z[1]);
  // On a canvas too small for them, neither is drawn.
  const std::string small = picture("sim_canvas 200 150\n");
  EXPECT_EQ(small.find("<g id=\"key\""), std::string::npos);
  EXPECT_EQ(small.find("<g id=\"axes\""), std::string::npos);
}

/// The two whole numbers of a pixel in a trace record.
std::pair<int, int> pixelOf(const JsonValue& value) {
  const JsonValue::Array& xy = *value.array();
  return {static_cast<int>(xy.at(0).number()), static_cast<int>(xy.at(1).number())};
}

TEST_F(PictureTest, LinesStandWhereThePluginDrewThem) {
  // The trace's DrawLine records of the picture's frame and its lines are the same pixels.
  runScript("tolvek_place\nsim_fps 0\nsim_svg " + path("p.svg") + "\n",
            {"--trace", path("t.jsonl")});
  const std::string svg = read("p.svg");
  const std::vector<TraceRecord> drawn = callsTo(traceRecords(read("t.jsonl")), "DrawLine");
  for (const TraceRecord& record : drawn) {
    const auto [x1, y1] = pixelOf(record.field("from"));
    const auto [x2, y2] = pixelOf(record.field("to"));
    const std::string line = "<line x1=\"" + std::to_string(x1) + "\" y1=\"" + std::to_string(y1) +
                             "\" x2=\"" + std::to_string(x2) + "\" y2=\"" + std::to_string(y2) +
                             "\" stroke=\"rgb(";
    EXPECT_NE(svg.find(line), std::string::npos) << line;
  }
  EXPECT_EQ(drawn.size(), 12u);
}

TEST_F(PictureTest, DefaultCameraSeesTheWholeBoxAtTheCar) {
  runScript("tolvek_place\nsim_tick\n", {"--trace", path("t.jsonl")});
  const std::vector<TraceRecord> projected = callsTo(traceRecords(read("t.jsonl")), "Project");
  for (const TraceRecord& record : projected) {
    const auto [x, y] = pixelOf(record.field("value"));
    EXPECT_TRUE(x >= 0 && x < 1280 && y >= 0 && y < 720) << x << "," << y;
  }
  EXPECT_EQ(projected.size(), 24u);
}

}  // namespace
}  // namespace tolvek::test
