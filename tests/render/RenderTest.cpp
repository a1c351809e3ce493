// The frame's twelve white lines in order, the edges the canvas's tests pass, what a frame costs.
#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "PluginFixture.h"
#include "box/BoxEdges.h"
#include "testhost/Camera.h"

namespace tolvek::test {
namespace {

using RenderTest = PlacedBoxTest;

/// Sends corner i of the placed box (its number by the sides of its centre it lies on in x,
/// z and y) to pixels[i].
class CornerProjection final : public testhost::Projection {
 public:
  explicit CornerProjection(std::array<Vector2, 8> pixels) : pixels_(pixels) {}
  Vector2 project(const Vector& p, Vector2) const override {
    const Vector c = PlacedBoxTest::kCenter;
    return pixels_[(p.x > c.x ? 1 : 0) | (p.z > c.z ? 2 : 0) | (p.y > c.y ? 4 : 0)];
  }

 private:
  std::array<Vector2, 8> pixels_;
};

// The renderer draws the edges in the table's order, so the table must hold each of the
// box's twelve edges once: pairs of corners that differ on exactly one axis.
TEST(BoxEdges, EveryEdgeOfTheBoxOnce) {
  std::set<std::pair<int, int>> seen;
  std::array<int, 8> meeting{};
  for (const BoxEdge& edge : kBoxEdges) {
    const int differing = edge.first ^ edge.second;
    EXPECT_TRUE(differing == 1 || differing == 2 || differing == 4)
        << edge.first << "-" << edge.second;
    EXPECT_TRUE(seen.insert(std::minmax(edge.first, edge.second)).second)
        << edge.first << "-" << edge.second;
    ++meeting.at(edge.first);
    ++meeting.at(edge.second);
  }
  EXPECT_EQ(meeting, (std::array<int, 8>{3, 3, 3, 3, 3, 3, 3, 3}));
}

TEST_F(RenderTest, BoxOnScreenGivesTwelveWhiteLinesInOrder) {
  std::string error;
  const auto camera = testhost::Camera::make({-1800, -1700, 1250}, kCenter, 90, error);
  ASSERT_TRUE(camera) << error;
  const Vector2 size{1280, 720};
  const std::vector<testhost::DrawnLine> lines = frame(*camera, size);
  ASSERT_EQ(lines.size(), 12u);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const auto corner = [&](int n) {
      return Vector{kCenter.x + (n & 1 ? kHalf.x : -kHalf.x),
                    kCenter.y + (n & 4 ? kHalf.y : -kHalf.y),
                    kCenter.z + (n & 2 ? kHalf.z : -kHalf.z)};
    };
    EXPECT_EQ(lines[i].from, camera->project(corner(kBoxEdges[i].first), size)) << i;
    EXPECT_EQ(lines[i].to, camera->project(corner(kBoxEdges[i].second), size)) << i;
    EXPECT_EQ(lines[i].color, (testhost::Color{255, 255, 255, 255}));
  }
}

struct OnCanvasCase {
  const char* name;
  Vector2 canvas;
  std::array<Vector2, 8> pixels;  ///< where each corner lands
  std::vector<int> drawn;         ///< the edges drawn, numbered from 1
  friend void PrintTo(const OnCanvasCase& c, std::ostream* os) { *os << c.name; }
};

class OnCanvas : public RenderTest, public ::testing::WithParamInterface<OnCanvasCase> {};

TEST_P(OnCanvas, EdgesDrawn) {
  const OnCanvasCase& c = GetParam();
  std::vector<testhost::DrawnLine> expected;
  for (const int edge : c.drawn) {
    const auto [first, second] = kBoxEdges[edge - 1];
    expected.push_back({c.pixels[first], c.pixels[second], testhost::Color{}});
  }
  EXPECT_EQ(frame(CornerProjection(c.pixels), c.canvas), expected);
}

constexpr Vector2 kIn{50, 25};  // on a 100 x 50 canvas
constexpr Vector2 kCanvas{100, 50};
const std::vector<int> kAll{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};

std::array<Vector2, 8> allAt(Vector2 p) { return {p, p, p, p, p, p, p, p}; }
std::array<Vector2, 8> cornerAt(int corner, Vector2 p) {
  std::array<Vector2, 8> pixels = allAt(kIn);
  pixels[corner] = p;
  return pixels;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OnCanvas,
    ::testing::Values(
        OnCanvasCase{"AllOnCanvas", kCanvas, allAt(kIn), kAll},
        // Every corner on one pixel: twelve lines of zero length.
        OnCanvasCase{"AllOnOnePixel", kCanvas, allAt({0, 0}), kAll},
        // x == W and y == H: a second point passes (its x equals W), a first point fails.
        OnCanvasCase{"AtWidthAndHeight", kCanvas, allAt({100, 50}), {}},
        OnCanvasCase{"SecondPointAtWidth",
                     kCanvas,
                     cornerAt(7, {100, 50}),
                     {1, 2, 3, 4, 5, 6, 9, 10, 11, 12}},
        // Off to the right with y on the canvas still passes.
        OnCanvasCase{"FarRightButLevel", kCanvas, allAt({5000, 49}), kAll},
        OnCanvasCase{"BothNegative", kCanvas, allAt({-1, -1}), {}},
        // One end up-left, the other down-right: not drawn although it crosses the canvas.
        OnCanvasCase{"CrossingFromCornerToCorner",
                     kCanvas,
                     [] {
                       std::array<Vector2, 8> p = cornerAt(0, {-10, -10});
                       p[1] = {200, 100};
                       return p;
                     }(),
                     {4, 6, 7, 8, 9, 11, 12}},
        OnCanvasCase{"EmptyCanvas", {0, 0}, allAt({0, 0}), {}},
        OnCanvasCase{"NegativeCanvas", {-100, -50}, allAt({0, 0}), {}},
        // x == W on the widest canvas: the second point's bound is just past the 32 bits.
        OnCanvasCase{"SecondPointAtTheWidestWidth",
                     {std::numeric_limits<std::int32_t>::max(), 50},
                     cornerAt(7, {std::numeric_limits<std::int32_t>::max(), -1}),
                     {1, 2, 3, 4, 5, 6, 9, 10, 11, 12}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RenderTest, FrameCostsOneSizeOneColourAndTwoProjectionsPerEdge) {
  const RecordingProjection projection;
  std::vector<std::string> ops = opsDuring([&] { frame(projection); });
  std::vector<std::string> expected{"IsInFreeplay", "GetSize", "SetColor"};
  for (int e = 0; e < 12; ++e) expected.insert(expected.end(), {"Project", "Project", "DrawLine"});
  EXPECT_EQ(ops, expected);
}

TEST_F(RenderTest, FrameAfterFreePlayEndedDrawsNothingAndSwitchesOff) {
  world().freeplay = false;
  const RecordingProjection projection;
  std::vector<testhost::DrawnLine> lines;
  const auto ops = opsDuring([&] { lines = frame(projection); });
  EXPECT_TRUE(lines.empty());
  EXPECT_EQ(ops, (std::vector<std::string>{"IsInFreeplay", "UnregisterDrawables", "UnhookEvent"}));
  EXPECT_EQ(host.game().drawableCount(), 0u);
  EXPECT_EQ(host.game().hookCount(), 0u);
}

TEST_F(RenderTest, FrameNeverChangesTheBox) {
  const DrawnBox before = drawnBox();
  frame(RecordingProjection());
  const DrawnBox after = drawnBox();
  EXPECT_EQ(before.low, after.low);
  EXPECT_EQ(before.high, after.high);
}

}  // namespace
}  // namespace tolvek::test
