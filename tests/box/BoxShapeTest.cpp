// The box's corners, faces and half sizes, which points lie inside it, and which face is nearest.
#include "box/BoxShape.h"

#include <gtest/gtest.h>

#include <ostream>

#include <array>
#include <cmath>
#include <limits>

#include "PrintVector.h"

namespace {

BoxShape box(int x, int y, int z, Vector center = {}) {
  BoxShape b{};
  b.sizeX = x;
  b.sizeY = y;
  b.sizeZ = z;
  b.center = center;
  b.recompute();
  return b;
}

/// Three different sizes and a centre off the origin on every axis, so that the axes show.
constexpr Vector kCenter{1200, -700, 250};
BoxShape unevenBox() { return box(600, 1000, 400, kCenter); }

/// The point at `offset` from kCenter, in single precision.
Vector at(Vector offset) {
  return {kCenter.x + offset.x, kCenter.y + offset.y, kCenter.z + offset.z};
}

TEST(BoxShape, CornersAndFacesFollowTheirNumbering) {
  const BoxShape b = unevenBox();
  // Corner i is on the + side of X for bit 0, of Z for bit 1 and of Y for bit 2.
  EXPECT_EQ(b.corners, (std::array<Vector, 8>{Vector{900, -1200, 50}, Vector{1500, -1200, 50},
                                              Vector{900, -1200, 450}, Vector{1500, -1200, 450},
                                              Vector{900, -200, 50}, Vector{1500, -200, 50},
                                              Vector{900, -200, 450}, Vector{1500, -200, 450}}));
  EXPECT_EQ(b.faceCenters,
            (std::array<Vector, 6>{Vector{1200, -1200, 250}, Vector{1500, -700, 250},
                                   Vector{1200, -200, 250}, Vector{900, -700, 250},
                                   Vector{1200, -700, 450}, Vector{1200, -700, 50}}));
}

TEST(BoxShape, EachFaceLiesOnItsAxisAndSide) {
  const BoxShape b = unevenBox();
  const Vector half{300, 500, 200};
  for (int face = 0; face < 6; ++face) {
    const Axis axis = BoxShape::kFaceAxis[face];
    Vector expected = kCenter;
    component(expected, axis) += BoxShape::kFaceSign[face] * component(half, axis);
    EXPECT_EQ(b.faceCenters[face], expected) << "face " << face;
  }
}

TEST(BoxShape, StandsAtCenterPlusOffset) {
  BoxShape b = box(100, 200, 300, {10, 20, 30});
  b.offset = {1, 2, 3};
  b.recompute();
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
  EXPECT_FALSE(b.contains({0, 0, 0.001f}));
}

struct ContainsCase {
  const char* name;
  int sizeX;     ///< the box's X size; Y and Z are 1000 and 400
  Vector point;  ///< from kCenter
  bool inside;
  friend void PrintTo(const ContainsCase& c, std::ostream* os) { *os << c.name; }
};

class BoxContains : public ::testing::TestWithParam<ContainsCase> {};

TEST_P(BoxContains, Point) {
  const ContainsCase& c = GetParam();
  EXPECT_EQ(box(c.sizeX, 1000, 400, kCenter).contains(at(c.point)), c.inside);
}

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    Cases, BoxContains,
    ::testing::Values(ContainsCase{"Centre", 600, {0, 0, 0}, true},
                      ContainsCase{"OnAFace", 600, {300, 0, 0}, true},
                      ContainsCase{"OnACorner", 600, {-300, 500, -200}, true},
                      ContainsCase{"JustPastPlusX", 600, {300.01f, 0, 0}, false},
                      ContainsCase{"JustPastMinusX", 600, {-300.01f, 0, 0}, false},
                      ContainsCase{"JustPastPlusY", 600, {0, 500.01f, 0}, false},
                      ContainsCase{"JustPastMinusY", 600, {0, -500.01f, 0}, false},
                      ContainsCase{"JustPastPlusZ", 600, {0, 0, 200.01f}, false},
                      ContainsCase{"JustPastMinusZ", 600, {0, 0, -200.01f}, false},
                      ContainsCase{"NaN", 600, {kNaN, 0, 0}, false},
                      ContainsCase{"ZeroWidthCentreLine", 0, {0, 100, 100}, true},
                      ContainsCase{"ZeroWidthOffTheLine", 0, {0.5f, 0, 0}, false},
                      ContainsCase{"NegativeSizeCentre", -8, {0, 0, 0}, false},
                      ContainsCase{"NegativeSizeMinusOneCentre", -1, {0, 0, 0}, true}),
    [](const auto& info) { return std::string(info.param.name); });

struct FaceCase {
  const char* name;
  bool cube;     ///< a 1000-unit cube at the origin, else the uneven box
  Vector point;  ///< from the box's centre
  int face;
  friend void PrintTo(const FaceCase& c, std::ostream* os) { *os << c.name; }
};

class NearestFace : public ::testing::TestWithParam<FaceCase> {};

TEST_P(NearestFace, Point) {
  const FaceCase& c = GetParam();
  const BoxShape b = c.cube ? box(1000, 1000, 1000) : unevenBox();
  EXPECT_EQ(b.nearestFace(c.cube ? c.point : at(c.point)), c.face);
}

// The face whose plane is nearest along its own axis, whatever the other two coordinates:
// the uneven box's faces lie 300, 500 and 200 from its centre.
INSTANTIATE_TEST_SUITE_P(
    Cases, NearestFace,
    ::testing::Values(FaceCase{"NearMinusY", false, {-100, -480, 50}, 0},
                      FaceCase{"NearPlusX", false, {290, -400, 150}, 1},
                      FaceCase{"NearPlusY", false, {100, 470, -150}, 2},
                      FaceCase{"NearMinusX", false, {-280, 400, -150}, 3},
                      FaceCase{"NearPlusZ", false, {250, -450, 190}, 4},
                      FaceCase{"NearMinusZ", false, {-250, 450, -190}, 5},
                      FaceCase{"AtTheCentreTheNearestPlanesAreZ", false, {0, 0, 0}, 4},
                      FaceCase{"TieGoesToTheLowerIndex", false, {250, 450, 0}, 1},
                      FaceCase{"NaNStaysAtFace0", false, {kNaN, kNaN, kNaN}, 0},
                      FaceCase{"NaNOnXLeavesTheXFacesOut", false, {kNaN, 1, 1}, 4},
                      FaceCase{"NaNOnYLeavesTheYFacesOut", false, {100, kNaN, 190}, 4},
                      // In a cube, level with the centre on an axis no longer decides.
                      FaceCase{"CubeNearTheTop", true, {100, 200, 450}, 4},
                      FaceCase{"CubeUnderTheTopLevelInX", true, {0, 100, 450}, 4},
                      FaceCase{"CubeLevelInY", true, {100, 0, 200}, 4},
                      FaceCase{"CubeAtTheCentreAllTie", true, {0, 0, 0}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BoxShape, NearestFaceMeasuresInSinglePrecision) {
  // 1e8 - 1 rounds to 1e8 in single precision, tying face 1 with face 0, which wins.
  // Measured in double precision face 1 would be nearer.
  BoxShape b{};
  const Vector far{3e8f, 3e8f, 3e8f};
  b.faceCenters = {Vector{0, 1e8f, 0}, Vector{1e8f, 0, 0}, far, far, far, far};
  EXPECT_EQ(b.nearestFace({1, 0, 0}), 0);
}

}  // namespace
