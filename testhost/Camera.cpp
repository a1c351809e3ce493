// The camera's projection in double precision with basic arithmetic alone, its tangent a series.
#include "testhost/Camera.h"

#include <cmath>
#include <limits>

#include "support/NumberText.h"

namespace testhost {

namespace {

using Axis3 = Camera::Axis3;

Axis3 difference(const Vector& a, const Vector& b) {
  return {static_cast<double>(a.x) - b.x, static_cast<double>(a.y) - b.y,
          static_cast<double>(a.z) - b.z};
}
double dot(Axis3 a, Axis3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Axis3 cross(Axis3 a, Axis3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
Axis3 scaled(Axis3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
// The length must not be zero; make tests for that before each call.
Axis3 normalized(Axis3 a) { return scaled(a, 1.0 / std::sqrt(dot(a, a))); }

/// tan(x) for 0 < x < pi/2 from the series of sine and cosine: only + - * /, which every
/// platform rounds alike (std::tan may differ in the last bit between C libraries).
double portableTan(double x) {
  double sine = 0;
  double cosine = 0;
  double term = 1;  // x^n / n!
  // Forty terms are ample: at the widest view x is about 1.56, and the last term is then below
  // 1e-38.
  for (int n = 0; n < 40; ++n) {
    if (n > 0) term *= x / n;
    switch (n % 4) {
      case 0:
        cosine += term;
        break;
      case 1:
        sine += term;
        break;
      case 2:
        cosine -= term;
        break;
      default:
        sine -= term;
        break;
    }
  }
  return sine / cosine;
}

constexpr double kPi = 3.14159265358979323846;

/// Rounded to the nearest pixel and kept within 32 bits.
std::int32_t pixel(double coordinate) {
  return support::truncateToInt32(std::floor(coordinate + 0.5));
}

}  // namespace

std::optional<Camera> Camera::make(const Vector& eye, const Vector& target, double fovDegrees,
                                   std::string& error) {
  // Written as a negated range test so that a NaN angle is refused too.
  if (!(fovDegrees >= 1 && fovDegrees <= 179)) {
    error = "the field of view must lie between 1 and 179 degrees";
    return std::nullopt;
  }
  const Axis3 view = difference(target, eye);
  if (dot(view, view) == 0) {
    error = "the camera cannot look at its own position";
    return std::nullopt;
  }
  const Axis3 forward = normalized(view);
  // World Z is up; a camera looking straight up or down takes +Y as its right.
  Axis3 right = cross({0, 0, 1}, forward);
  // The squared length is that of the sine between the view and the vertical, so the fallback
  // applies below a sine of 1e-6, where normalizing would magnify rounding errors. Looking along
  // +X gives +Y as right and +Z as up.
  right = dot(right, right) < 1e-12 ? Axis3{0, 1, 0} : normalized(right);
  const Axis3 up = cross(forward, right);
  // Dividing by 360 rather than 180 gives half the angle in radians: 90 degrees becomes pi/4,
  // whose focal factor is 1.
  const double focal = 1.0 / portableTan(fovDegrees * kPi / 360.0);
  return Camera(eye, target, fovDegrees, forward, right, up, focal);
}

Camera::Camera(const Vector& eye, const Vector& target, double fovDegrees, Axis3 forward,
               Axis3 right, Axis3 up, double focal)
    : eye_(eye),
      target_(target),
      fovDegrees_(fovDegrees),
      forward_(forward),
      right_(right),
      up_(up),
      focal_(focal) {}

Axis3 Camera::viewOf(const Vector& point) const {
  const Axis3 d = difference(point, eye_);
  return {dot(d, right_), dot(d, up_), dot(d, forward_)};
}

double Camera::pixelsPerUnit(double depth, Vector2 canvasSize) const {
  return focal_ * (canvasSize.x / 2.0) / depth;
}

Camera::Pixel Camera::pixelOf(Axis3 view, Vector2 canvasSize) const {
  const double scale = pixelsPerUnit(view.z, canvasSize);
  // Y is subtracted because rows grow downwards. With focal 1, a 1920x1080 canvas and view (10, 5,
  // 100), the scale is 9.6 and the result (1056, 492).
  return {canvasSize.x / 2.0 + view.x * scale, canvasSize.y / 2.0 - view.y * scale};
}

Vector2 Camera::project(const Vector& point, Vector2 canvasSize) const {
  const Axis3 view = viewOf(point);
  // The negated test also catches a NaN depth. The lowest 32-bit value in both coordinates fails
  // both tests in tolvekPlugin::render, so an edge with such an end is not drawn.
  if (!(view.z >= kNearDepth)) {
    constexpr std::int32_t kOff = std::numeric_limits<std::int32_t>::min();
    return {kOff, kOff};
  }
  const Pixel at = pixelOf(view, canvasSize);
  return {pixel(at.x), pixel(at.y)};
}

}  // namespace testhost
