// tolvek-sim run for a test, in this process or as a program, in a folder of its own.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "PluginFixture.h"
#include "support/TemporaryFolder.h"
#include "tolvek-sim/app/App.h"

namespace tolvek::test {

/// The console of a run in this process, reading `in` and writing the log to `out` and
/// messages to `err`: the child that loads the plug-in first stays no time after unloading
/// it, which only the tests of that stay need.
inline tolvek_sim::AppConsole testConsole(std::istream& in, std::ostream& out, std::ostream& err,
                                          bool typed = false) {
  tolvek_sim::AppConsole console{in, out, err, typed, false, {}, {}};
  console.probeUnloadedStay = std::chrono::milliseconds(0);
  return console;
}

/// What one run of tolvek-sim gave.
struct SimRun {
  int status;
  std::string out;
  std::string err;
};

/// Runs tolvek-sim in a folder of its own, with the plug-in built beside the tests.
class SimulatorTest : public ::testing::Test {
 protected:
  SimulatorTest() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    for (char& c : name) {
      if (c == '/') c = '.';
    }
    folder = support::newTemporaryFolder("tolvek-sim-test-" + name);
  }
  /// Removes the folder without throwing: a process that the test started (tolvek-sim's
  /// child that loads the plug-in first, ended with its parent) may still be writing in it for
  /// a moment, which fails a removal with "directory not empty"; it is tried again until the
  /// folder is gone, for a while.
  ~SimulatorTest() override {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::error_code failed;
    while (std::filesystem::remove_all(folder, failed) == static_cast<std::uintmax_t>(-1) &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

  /// Runs tolvek-sim with `args`, reading `input` as standard input, which is a terminal
  /// when `typed`. The summary leaves out the speed unless `timing`.
  SimRun runSim(std::vector<std::string> args, const std::string& input = "", bool timing = false,
                bool typed = false) {
    if (!timing) args.insert(args.begin(), "--no-timing");
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream err;
    const int status = tolvek_sim::runApp(args, testConsole(in, out, err, typed));
    return {status, out.str(), err.str()};
  }

  /// Runs `script`, given on standard input, with any further options.
  SimRun runScript(const std::string& script, std::vector<std::string> options = {}) {
    options.push_back("-");
    return runSim(options, script);
  }

  std::string path(const std::string& name) const { return (folder / name).string(); }
  std::string read(const std::string& name) const {
    std::ifstream in(folder / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  void write(const std::string& name, const std::string& text) const {
    std::ofstream(folder / name, std::ios::binary) << text;
  }

  std::filesystem::path folder;
};

}  // namespace tolvek::test
