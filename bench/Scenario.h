// The cases whose tick and frame the benchmarks measure, and the host set up for each of them.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "host/CVarManagerWrapper.h"
#include "host/GameWrapper.h"
#include "testhost/Camera.h"
#include "testhost/Canvas.h"
#include "testhost/Host.h"

namespace bench {

/// The situations of the tick whose cost is measured.
enum class TickCase { MotionOffBallOutside, MotionOnBallOutside, MotionOnBallInside, NoBall };
/// The situations of a drawn frame.
enum class RenderCase { OnScreen, OffScreen };

/// Every case, in the order measured and reported.
inline constexpr std::array<TickCase, 4> kTickCases{TickCase::MotionOffBallOutside,
                                                    TickCase::MotionOnBallOutside,
                                                    TickCase::MotionOnBallInside, TickCase::NoBall};
inline constexpr std::array<RenderCase, 2> kRenderCases{RenderCase::OnScreen,
                                                        RenderCase::OffScreen};

/// "motion-off/ball-outside", "on-screen": the case's name in benchmark names.
const char* caseName(TickCase c);
const char* caseName(RenderCase c);

/// Who answers the host's tick and frame: the plug-in library, or the floor, a handler that
/// makes the plug-in's own host calls (the same calls, in the same order, with the same
/// arguments, as a test holds) and none of its work. The floor's cost is the host's part of
/// the plug-in's; what the plug-in costs beyond it, plug-in minus floor, is its own work.
enum class Runner { Plugin, Floor };
inline constexpr std::array<Runner, 2> kRunners{Runner::Plugin, Runner::Floor};

/// "plugin/tick/motion-off/ball-outside", "floor/render/on-screen": what a case is called
/// when measured through that runner.
std::string benchmarkName(Runner runner, TickCase c);
std::string benchmarkName(Runner runner, RenderCase c);

/// The replacement host with the plug-in library loaded and a placed 1000-unit box centred
/// on the origin, set up for one case, and the tick or frame of the chosen runner hooked in.
class Scenario {
 public:
  Scenario(TickCase c, Runner runner);
  Scenario(RenderCase c, Runner runner);

  /// One game tick: the host runs what is hooked on the vehicle-input function.
  void tick() { host_.game().runEvent(event_); }
  /// One drawn frame on a fresh canvas.
  void frame() {
    canvas_.clear();
    host_.game().drawFrame(canvas_);
  }
  /// One tick for a tick case, one frame for a render case. With the ball inside, the
  /// world first sets it falling again, as if onto the box's top face, so that every
  /// second tick bounces it.
  void run(TickCase c) {
    if (c == TickCase::MotionOnBallInside) host_.world().balls.front().velocity = kFalling;
    tick();
  }
  void run(RenderCase) { frame(); }

  testhost::Host& host() { return host_; }
  testhost::Canvas& canvas() { return canvas_; }
  /// The errors the host reported; none in a sound scenario.
  const std::vector<std::string>& errors() const { return errors_; }

 private:
  explicit Scenario(const testhost::Camera& camera);
  void placeBox();
  void hookFloorTick(TickCase c);
  void registerFloorFrame();

  /// The velocity of the ball inside before each tick.
  static constexpr Vector kFalling{0, 0, -1000};

  std::vector<std::string> errors_;
  testhost::Host host_;
  const std::string event_;
  testhost::Camera camera_;
  testhost::Canvas canvas_;
  CVarManagerWrapper cvars_;
  GameWrapper game_;
};

}  // namespace bench
