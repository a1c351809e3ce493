// Each case's host set up: the camera that sees the box or not, the ball, and the floor's calls.
#include "bench/Scenario.h"

#include <array>
#include <filesystem>
#include <stdexcept>

#include "box/BoxEdges.h"
#include "host/BallWrapper.h"
#include "host/GameFunctions.h"
#include "testhost/loader/DynamicLibrary.h"

namespace bench {

namespace {

/// A camera that sees the box at the origin whole, or one that looks away from it, so that
/// every corner lies behind it.
testhost::Camera camera(bool seesTheBox) {
  std::string error;
  const Vector eye{-3000, -1000, 1000};
  const Vector target = seesTheBox ? Vector{0, 0, 0} : Vector{-6000, -2000, 2000};
  return *testhost::Camera::make(eye, target, 90, error);
}

}  // namespace

const char* caseName(TickCase c) {
  switch (c) {
    case TickCase::MotionOffBallOutside:
      return "motion-off/ball-outside";
    case TickCase::MotionOnBallOutside:
      return "motion-on/ball-outside";
    case TickCase::MotionOnBallInside:
      return "motion-on/ball-inside";
    case TickCase::NoBall:
      break;
  }
  return "no-ball";
}

const char* caseName(RenderCase c) {
  return c == RenderCase::OnScreen ? "on-screen" : "off-screen";
}

namespace {

const char* runnerName(Runner runner) { return runner == Runner::Plugin ? "plugin" : "floor"; }

}  // namespace

std::string benchmarkName(Runner runner, TickCase c) {
  return std::string(runnerName(runner)) + "/tick/" + caseName(c);
}

std::string benchmarkName(Runner runner, RenderCase c) {
  return std::string(runnerName(runner)) + "/render/" + caseName(c);
}

Scenario::Scenario(const testhost::Camera& camera)
    : host_([this](const std::string& message) { errors_.push_back(message); }),
      event_(host::kVehicleInputEvent),
      camera_(camera),
      canvas_({1280, 720}, camera_),
      cvars_(host_.console()),
      game_(host_.game()) {
  if (!host_.load(testhost::executableDirectory() / "tolvekPlugin")) {
    throw std::runtime_error(errors_.empty() ? "cannot load the plug-in" : errors_.front());
  }
  // The box stands on the car: with the car at z = -500 its centre is the origin.
  host_.world().car = testhost::Body{{0, 0, -500}, {}};
}

void Scenario::placeBox() { host_.console().execute("tolvek_place", {}); }

Scenario::Scenario(TickCase c, Runner runner) : Scenario(camera(true)) {
  testhost::Console& console = host_.console();
  console.set("tolvek_moving", c == TickCase::MotionOffBallOutside ? "0" : "1");
  console.set("tolvek_x_speed", "5");
  console.set("tolvek_x_moving_distance", "100");
  placeBox();
  std::vector<testhost::Body>& balls = host_.world().balls;
  switch (c) {
    case TickCase::MotionOffBallOutside:
    case TickCase::MotionOnBallOutside:
      balls = {testhost::Body{{0, 0, 900}, {0, 0, -1000}}};
      break;
    case TickCase::MotionOnBallInside:
      // Nearest to the top face however the box swings along X, and the Z axis does not
      // move: each bounce throws the falling ball back up.
      balls = {testhost::Body{{300, 200, 450}, kFalling}};
      break;
    case TickCase::NoBall:
      balls.clear();
      break;
  }
  if (runner == Runner::Floor) {
    console.execute("tolvek_deactivate", {});
    hookFloorTick(c);
  }
}

Scenario::Scenario(RenderCase c, Runner runner) : Scenario(camera(c == RenderCase::OnScreen)) {
  placeBox();
  if (runner == Runner::Floor) {
    host_.console().execute("tolvek_deactivate", {});
    registerFloorFrame();
  }
}

void Scenario::hookFloorTick(TickCase c) {
  const bool bounces = c == TickCase::MotionOnBallInside;
  game_.HookEvent(event_, [this, bounces, inside = false](const std::string&) mutable {
    if (!game_.IsInFreeplay()) return;
    cvars_.getCvar("tolvek_moving").getBoolValue();
    const BallWrapper ball = game_.GetGameEventAsServer().GetGameBalls().Get(0);
    if (ball.IsNull()) return;
    ball.GetLocation();
    ball.GetVelocity();
    // A ball that stays inside is bounced on every second tick.
    inside = bounces && !inside;
    if (!inside) return;
    cvars_.getCvar("tolvek_moving").getBoolValue();
    ball.SetVelocity({0, 0, -kFalling.z});
  });
}

void Scenario::registerFloorFrame() {
  // The placed box's corners, in the order the plug-in projects them: both ends of each
  // edge in turn.
  constexpr Vector kCenter{0, 0, 0};
  constexpr Vector kHalf{500, 500, 500};
  std::array<Vector, 24> ends;
  for (std::size_t e = 0; e < kBoxEdges.size(); ++e) {
    ends[2 * e] = boxCorner(kCenter, kHalf, kBoxEdges[e].first);
    ends[2 * e + 1] = boxCorner(kCenter, kHalf, kBoxEdges[e].second);
  }
  // Every line is drawn when the camera sees the box, none when every corner lies behind it.
  const bool drawn = camera_.depth({0, 0, 0}) > 0;
  game_.RegisterDrawable([this, ends, drawn](CanvasWrapper canvas) {
    if (!game_.IsInFreeplay()) return;
    canvas.GetSize();
    canvas.SetColor(255, 255, 255, 255);
    for (std::size_t i = 0; i < ends.size(); i += 2) {
      const Vector2 a = canvas.Project(ends[i]);
      const Vector2 b = canvas.Project(ends[i + 1]);
      if (drawn) canvas.DrawLine(a, b);
    }
  });
}

}  // namespace bench
