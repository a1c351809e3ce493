#pragma once

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "host/GameFunctions.h"
#include "testhost/Canvas.h"
#include "testhost/DynamicLibrary.h"
#include "testhost/Host.h"
#include "testhost/Trace.h"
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
