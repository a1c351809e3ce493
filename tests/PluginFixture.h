// The tests' host with the real plug-in loaded, driven only as a host would drive it.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "PrintVector.h"
#include "TraceRecords.h"
#include "box/Axis.h"
#include "host/GameFunctions.h"
#include "testhost/Canvas.h"
#include "testhost/Host.h"
#include "testhost/Trace.h"
#include "testhost/loader/DynamicLibrary.h"
#include "tests/support/DrawnBox.h"

namespace tolvek::test {

/// The built plug-in library, beside the test executable.
inline std::filesystem::path pluginPath() {
  return testhost::executableDirectory() / testhost::pluginFileName("tolvekPlugin");
}

using support::DrawnBox;
using support::RecordingProjection;

/// A host with the real plug-in library loaded, driven only through the host: console
/// lines, game ticks and drawn frames. Collects every error the host reports.
class PluginTest : public ::testing::Test {
 protected:
  PluginTest() : host([this](const std::string& message) { errors.push_back(message); }) {
    world().car = testhost::Body{{0, 0, 17}, {}};
  }
  void SetUp() override { ASSERT_TRUE(host.load(pluginPath())) << joinedErrors(); }

  testhost::World& world() { return host.world(); }
  bool set(const std::string& name, const std::string& value) {
    return host.console().set(name, value);
  }
  bool run(const std::string& command) { return host.console().execute(command, {}); }
  void tick(int count = 1) {
    for (int i = 0; i < count; ++i) host.game().runEvent(host::kVehicleInputEvent);
  }
  /// One drawn frame on a canvas of `size` seen through `projection`; the lines drawn.
  std::vector<testhost::DrawnLine> frame(const testhost::Projection& projection,
                                         Vector2 size = {1280, 720}) {
    testhost::Canvas canvas(size, projection);
    canvas.setTrace(trace_);
    host.game().drawFrame(canvas);
    return canvas.lines();
  }
  /// The box as the renderer draws it; needs an active box.
  DrawnBox drawnBox() {
    RecordingProjection projection;
    frame(projection);
    // Each registration of the renderer draws the box once.
    const std::optional<DrawnBox> box = support::firstDrawnBox(projection.points);
    EXPECT_TRUE(box) << "the box is not drawn";
    return box.value_or(DrawnBox{});
  }
  void putBall(Vector location, Vector velocity) {
    world().balls = {testhost::Body{location, velocity}};
  }
  Vector ballVelocity() { return world().balls.at(0).velocity; }

  /// The trace of every call the plug-in makes while `action` runs, and of the host's
  /// events, in order.
  template <typename Action>
  std::vector<TraceRecord> callsDuring(Action action) {
    std::ostringstream lines;
    testhost::Trace trace(lines);
    host.setTrace(&trace);
    trace_ = &trace;
    action();
    trace_ = nullptr;
    host.setTrace(nullptr);
    trace.flush();
    return traceRecords(lines.str());
  }
  /// The names of those calls.
  template <typename Action>
  std::vector<std::string> opsDuring(Action action) {
    std::vector<std::string> ops;
    for (const TraceRecord& record : callsDuring(action)) {
      if (!record.op().empty()) ops.push_back(record.op());
    }
    return ops;
  }

  std::string joinedErrors() const {
    std::string all;
    for (const std::string& e : errors) all += e + "\n";
    return all;
  }

  std::vector<std::string> errors;
  testhost::Host host;

 private:
  testhost::Trace* trace_ = nullptr;  ///< the trace of opsDuring, while it runs
};

/// A placed box whose three sizes differ and whose centre lies off the origin on every
/// axis, so that a fault on one axis shows.
class PlacedBoxTest : public PluginTest {
 public:
  /// Where the box stands: on the car at (1200, -700, 50), raised by half its Z size.
  static constexpr Vector kCenter{1200, -700, 250};
  /// Half its sizes, 600, 1000 and 400.
  static constexpr Vector kHalf{300, 500, 200};

 protected:
  void SetUp() override {
    PluginTest::SetUp();
    set("tolvek_x_size", "600");
    set("tolvek_y_size", "1000");
    set("tolvek_z_size", "400");
    world().car->location = {1200, -700, 50};
    ASSERT_TRUE(run("tolvek_place"));
  }
  /// How far the drawn box's centre lies from kCenter.
  Vector drawnOffset() {
    const Vector c = drawnBox().center();
    return {c.x - kCenter.x, c.y - kCenter.y, c.z - kCenter.z};
  }
};

/// The axis's letter, lower case, as setting names spell it.
inline char letterOf(Axis axis) { return "xyz"[static_cast<int>(axis)]; }

/// The name of a case run on an axis, "x_Name", for tests whose parameter is a tuple of the
/// axis and the case.
inline constexpr auto kAxisCaseName = [](const auto& info) {
  return std::string(1, letterOf(std::get<0>(info.param))) + "_" + std::get<1>(info.param).name;
};

/// A vector that is `value` along `axis` and 0 on the others.
inline Vector along(Axis axis, float value) {
  Vector v;
  component(v, axis) = value;
  return v;
}

}  // namespace tolvek::test
