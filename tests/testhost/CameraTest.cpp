// The camera's pinhole projection, points behind it off the canvas, and the views it refuses.
#include "testhost/Camera.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace {

testhost::Camera camera(Vector eye, Vector target, double fov = 90) {
  std::string error;
  std::optional<testhost::Camera> made = testhost::Camera::make(eye, target, fov, error);
  EXPECT_TRUE(made) << error;
  return *made;
}

TEST(Camera, ProjectsThroughThePinhole) {
  // Looking along +X from the origin, with a 90-degree view: +Y to the right, +Z up.
  const testhost::Camera c = camera({0, 0, 0}, {1, 0, 0});
  // At 90 degrees half the width, 100 pixels, spans as far sideways as the point is ahead. So {10,
  // -5, 0} lands at 100 - 100 * 5 / 10 = 50, and the same scale holds for the height.
  const Vector2 size{200, 100};
  EXPECT_EQ(c.project({10, 0, 0}, size), (Vector2{100, 50}));
  EXPECT_EQ(c.project({10, 10, 0}, size), (Vector2{200, 50}));  // the right edge
  EXPECT_EQ(c.project({10, -5, 0}, size), (Vector2{50, 50}));
  EXPECT_EQ(c.project({10, 0, 5}, size), (Vector2{100, 0}));  // up is towards row 0
}

TEST(Camera, PointsBehindLieOffTheCanvas) {
  const testhost::Camera c = camera({0, 0, 0}, {1, 0, 0});
  const Vector2 p = c.project({-10, 0, 0}, {200, 100});
  EXPECT_LT(p.x, 0);
  EXPECT_LT(p.y, 0);
}

TEST(Camera, LooksStraightDown) {
  // The view runs along Z itself, so a sideways direction taken from the Z axis alone would have
  // zero length.
  const testhost::Camera c = camera({0, 0, 100}, {0, 0, 0});
  EXPECT_EQ(c.project({0, 0, 0}, {200, 100}), (Vector2{100, 50}));
}

TEST(Camera, RefusesWhatCannotLook) {
  std::string error;
  // An eye on its own target has no direction to look in.
  EXPECT_FALSE(testhost::Camera::make({1, 2, 3}, {1, 2, 3}, 90, error));
  EXPECT_FALSE(error.empty());
  // Half of 180 degrees is 90, where the tangent has no finite value.
  EXPECT_FALSE(testhost::Camera::make({0, 0, 0}, {1, 0, 0}, 180, error));
  EXPECT_FALSE(testhost::Camera::make({0, 0, 0}, {1, 0, 0},
                                      std::numeric_limits<double>::quiet_NaN(), error));
}

}  // namespace
