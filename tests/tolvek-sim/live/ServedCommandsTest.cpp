// The commands a served session adds (sim_pause, sim_resume, sim_speed, sim_stop), run from a
// page: each checks its arguments as its definition says, and help tells of it.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <ostream>
#include <string>
#include <thread>

#include "tolvek-sim/live/ServedSession.h"

namespace tolvek::server_test {
namespace {

struct ServedLine {
  const char* name;
  std::string line;  ///< what the page runs
  std::string told;  ///< the line of the log that follows its echo
  friend void PrintTo(const ServedLine& c, std::ostream* os) { *os << c.name; }
};

/// One session for the suite, and one page of it.
class ServedCommand : public ::testing::TestWithParam<ServedLine> {
 protected:
  static void SetUpTestSuite() {
    session_ = std::make_unique<ServedSession>("served-commands");
    page_ = std::make_unique<Client>(session_->port());
    EXPECT_FALSE(page_->open(pageHandshake(*session_)));
    EXPECT_TRUE(page_->readType("hello"));
  }
  static void TearDownTestSuite() {
    page_.reset();
    session_.reset();
  }

  static std::unique_ptr<ServedSession> session_;
  static std::unique_ptr<Client> page_;
};
std::unique_ptr<ServedSession> ServedCommand::session_;
std::unique_ptr<Client> ServedCommand::page_;

TEST_P(ServedCommand, TellsWhatItDid) {
  const ServedLine& c = GetParam();
  page_->send(R"({"type":"line","text":")" + c.line + "\"}");
  const std::string expected = "page> " + c.line + "\n" + c.told + "\n";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(kPatience);
  while (session_->output().find(expected) == std::string::npos &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_NE(session_->output().find(expected), std::string::npos) << session_->output();
}

INSTANTIATE_TEST_SUITE_P(
    Served, ServedCommand,
    ::testing::Values(
        ServedLine{"SpeedAboveTheFastest", "sim_speed 9",
                   "error: sim_speed: \"9\" is not a speed from 0.25 to 8 (times the game's)"},
        ServedLine{"SpeedBelowTheSlowest", "sim_speed 0.2x",
                   "error: sim_speed: \"0.2x\" is not a speed from 0.25 to 8 (times the game's)"},
        ServedLine{"SpeedWithItsX", "sim_speed 0.5x", "sim_speed 0.5x"},
        ServedLine{"SpeedAsANumber", "sim_speed 2", "sim_speed 2x"},
        ServedLine{"StopWithNoTicksRunning", "sim_stop", "error: sim_stop: no sim_tick is running"},
        ServedLine{"PauseTakesNoArguments", "sim_pause now",
                   "error: sim_pause: takes no arguments, got 1"},
        ServedLine{"HelpTellsTheSpeeds", "help sim_speed",
                   "sim_speed [F], a command of the simulator: prints or sets the served "
                   "session's clock speed, 0.25 to 8 times the game's"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tolvek::server_test
