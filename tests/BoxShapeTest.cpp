/*
 * Pins down the integer and floating-point edge cases of a box's derived geometry. Each box gets
 * its sizes and centre, then recompute() fills the corners and face centres that the tests read.
 * Point queries run as tables of named cases, and expected values are exact, so a change in
 * rounding or tie-breaking fails here.
 */
#include "box/BoxShape.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <limits>

namespace {

// Corners and face centres are stored, so a test that changes a field afterwards must call
// recompute() again.
BoxShape box(int x, int y, int z, Vector center = {}) {
  BoxShape b{};
  b.sizeX = x;
  b.sizeY = y;
  b.sizeZ = z;
  b.center = center;
  b.recompute();
  return b;
}

// In a corner's number, bit 0 picks the +x side, bit 1 +z and bit 2 +y: corner 4 is high in y
// alone.
TEST(BoxShape, CornersAndFacesFollowTheirNumbering) {
  const BoxShape b = box(1000, 1000, 1000);
  EXPECT_EQ(b.corners[0], (Vector{-500, -500, -500}));
  EXPECT_EQ(b.corners[1], (Vector{500, -500, -500}));
  EXPECT_EQ(b.corners[2], (Vector{-500, -500, 500}));
  EXPECT_EQ(b.corners[4], (Vector{-500, 500, -500}));
  EXPECT_EQ(b.corners[7], (Vector{500, 500, 500}));
  EXPECT_EQ(b.faceCenters[0], (Vector{0, -500, 0}));
  EXPECT_EQ(b.faceCenters[1], (Vector{500, 0, 0}));
  EXPECT_EQ(b.faceCenters[2], (Vector{0, 500, 0}));
  EXPECT_EQ(b.faceCenters[3], (Vector{-500, 0, 0}));
  EXPECT_EQ(b.faceCenters[4], (Vector{0, 0, 500}));
  EXPECT_EQ(b.faceCenters[5], (Vector{0, 0, -500}));
}

TEST(BoxShape, StandsAtCenterPlusOffset) {
  BoxShape b = box(100, 200, 300, {10, 20, 30});
  b.offset = {1, 2, 3};
  b.recompute();
  // On x, 10 + 1 gives 11, and half of 100 either side gives -39 and 61.
  EXPECT_EQ(b.corners[0], (Vector{-39, -78, -117}));
  EXPECT_EQ(b.corners[7], (Vector{61, 122, 183}));
}

TEST(BoxShape, HalfSizesRoundTowardZero) {
  EXPECT_EQ(box(1001, 1001, 1001).corners[7], box(1000, 1000, 1000).corners[7]);
  // -7 halves to -3: the "upper" corner lies on the negative side.
  EXPECT_EQ(box(-7, 2, 2).corners[7].x, -3);
  EXPECT_EQ(box(-1, 2, 2).corners[7].x, 0);
}

TEST(BoxShape, AllZeroBoxSitsAtTheOrigin) {
  BoxShape b{};
  b.recompute();
  for (const Vector& c : b.corners) EXPECT_EQ(c, Vector{});
  for (const Vector& f : b.faceCenters) EXPECT_EQ(f, Vector{});
  EXPECT_TRUE(b.contains({0, 0, 0}));
  // Even a box without extent contains its own point, but there is no tolerance around it.
  EXPECT_FALSE(b.contains({0, 0, 0.001f}));
}

struct ContainsCase {
  const char* name;
  int sizeX;
  Vector point;
  bool inside;
  // GoogleTest finds this overload by argument-dependent lookup and prints the case's name instead
  // of its raw bytes.
  friend void PrintTo(const ContainsCase& c, std::ostream* os) { *os << c.name; }
};

class BoxContains : public ::testing::TestWithParam<ContainsCase> {};

TEST_P(BoxContains, Point) {
  const ContainsCase& c = GetParam();
  EXPECT_EQ(box(c.sizeX, 1000, 1000).contains(c.point), c.inside);
}

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Bounds are inclusive. Size -8 halves to -4, so x would have to be at least 4 and at most -4,
// which even the centre fails; -1 halves to 0 and acts as zero width.
INSTANTIATE_TEST_SUITE_P(
    Cases, BoxContains,
    ::testing::Values(ContainsCase{"Centre", 1000, {0, 0, 0}, true},
                      ContainsCase{"OnAFace", 1000, {500, 0, 0}, true},
                      ContainsCase{"OnACorner", 1000, {-500, -500, 500}, true},
                      ContainsCase{"JustOutside", 1000, {500.01f, 0, 0}, false},
                      ContainsCase{"NaN", 1000, {kNaN, 0, 0}, false},
                      ContainsCase{"ZeroWidthCentreLine", 0, {0, 100, 100}, true},
                      ContainsCase{"ZeroWidthOffTheLine", 0, {0.5f, 0, 0}, false},
                      ContainsCase{"NegativeSizeCentre", -8, {0, 0, 0}, false},
                      ContainsCase{"NegativeSizeMinusOneCentre", -1, {0, 0, 0}, true}),
    [](const auto& info) { return std::string(info.param.name); });

struct FaceCase {
  const char* name;
  int sizeY;
  Vector point;
  int face;
  friend void PrintTo(const FaceCase& c, std::ostream* os) { *os << c.name; }
};

class NearestFace : public ::testing::TestWithParam<FaceCase> {};

// The lowest product wins, and the lowest face number on a tie. For {100, 200, 450}, face 4 scores
// 100 * 200 * 50 = 1000000, while face 2, the next best, scores 100 * 300 * 450 = 13500000. A NaN
// score compares false, so it never displaces face 0.
TEST_P(NearestFace, Point) {
  const FaceCase& c = GetParam();
  EXPECT_EQ(box(1000, c.sizeY, 1000).nearestFace(c.point), c.face);
}

// Scores are products of per-axis distances: level with a face centre on one axis scores 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, NearestFace,
    ::testing::Values(FaceCase{"AtTheCentreAllTie", 1000, {0, 0, 0}, 0},
                      FaceCase{"LevelInYTieGoesToFace1", 1000, {100, 0, 200}, 1},
                      FaceCase{"FlatInYEveryFaceScoresZero", 0, {100, 0, 200}, 0},
                      FaceCase{"NearTheTop", 1000, {100, 200, 450}, 4},
                      FaceCase{"UnderTheTopButLevelInX", 1000, {0, 100, 450}, 0},
                      FaceCase{"NearTheBottom", 1000, {100, 200, -450}, 5},
                      FaceCase{"NearPlusX", 1000, {450, 100, 200}, 1},
                      FaceCase{"NearMinusY", 1000, {100, -450, 200}, 0},
                      FaceCase{"NaNStaysAtFace0", 1000, {kNaN, 1, 1}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BoxShape, NearestFaceScoresInDoublePrecision) {
  // 4097 * 4097 * 1 = 16785409 against 16785408: both round to 16785408 in single precision,
  // where face 0 would win the tie.
  BoxShape b{};
  const Vector far{1e6f, 1e6f, 1e6f};
  // Set directly, with no recompute() afterwards, which would overwrite them. The far faces score
  // about 1e18, leaving the contest to faces 0 and 1.
  b.faceCenters = {Vector{4097, 4097, 1}, Vector{16785408, 1, 1}, far, far, far, far};
  EXPECT_EQ(b.nearestFace({0, 0, 0}), 1);
}

}  // namespace
