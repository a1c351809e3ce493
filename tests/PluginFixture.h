#pragma once

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "testhost/Canvas.h"
#include "testhost/DynamicLibrary.h"
#include "testhost/Host.h"
#include "testhost/Trace.h"

namespace tolvek::test {

inline constexpr const char* kVehicleInput = "Function TAGame.Car_TA.SetVehicleInput";

/// The built plug-in library, beside the test executable.
inline std::filesystem::path pluginPath() {
  return testhost::executableDirectory() / testhost::pluginFileName("tolvekPlugin");
}

/// Sends every projected point to one pixel and keeps the points, in the order projected.
class RecordingProjection final : public testhost::Projection {
 public:
  Vector2 project(const Vector& point, Vector2) const override {
    points.push_back(point);
    return pixel;
  }
  Vector2 pixel{10, 10};
  mutable std::vector<Vector> points;
};

/// Where the box stands, as its drawn corners show it.
struct DrawnBox {
  Vector low;   ///< corner 0: the lowest x, y and z
  Vector high;  ///< corner 7: the highest
};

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
    for (int i = 0; i < count; ++i) host.game().runEvent(kVehicleInput);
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
    // 24 points per drawable: each registration of the renderer draws the box once.
    EXPECT_GE(projection.points.size(), 24u) << "the box is not drawn";
    if (projection.points.size() < 24) return {};
    // The first edge starts at corner 0; the sixth runs from corner 3 to corner 7.
    return {projection.points[0], projection.points[11]};
  }
  void putBall(Vector location, Vector velocity) {
    world().balls = {testhost::Body{location, velocity}};
  }
  Vector ballVelocity() { return world().balls.at(0).velocity; }

  /// The ops of every call the plug-in makes while `action` runs, in order.
  template <typename Action>
  std::vector<std::string> opsDuring(Action action) {
    std::ostringstream lines;
    testhost::Trace trace(lines);
    host.setTrace(&trace);
    trace_ = &trace;
    action();
    trace_ = nullptr;
    host.setTrace(nullptr);
    std::vector<std::string> ops;
    std::istringstream in(lines.str());
    for (std::string line; std::getline(in, line);) {
      const auto start = line.find("\"op\":\"");
      if (start == std::string::npos) continue;
      const auto from = start + 6;
      ops.push_back(line.substr(from, line.find('"', from) - from));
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

}  // namespace tolvek::test
