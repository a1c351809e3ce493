// A live session in this process, with lines typed on its terminal once a page is open: the
// page hears of a setting they change (a world's setting among them) from the console's
// notice, and of each typed line's echo and what it printed, through the log.
#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "PluginFixture.h"
#include "ServedSession.h"
#include "tolvek-sim/lines/LineSource.h"
#include "tolvek-sim/live/LiveSession.h"
#include "tolvek-sim/session/Simulator.h"

namespace tolvek::server_test {
namespace {

/// Lines a person types, given once `open` is set, then their end.
class GatedLines final : public tolvek_sim::LineSource {
 public:
  GatedLines(std::shared_future<void> open, std::vector<std::string> lines)
      : open_(std::move(open)), lines_(std::move(lines)) {}

  std::optional<std::string> next() override {
    open_.wait();
    if (given_ == lines_.size()) return std::nullopt;
    return lines_[given_++];
  }
  bool typed() const override { return true; }
  const std::string& name() const override { return name_; }

 private:
  std::shared_future<void> open_;
  std::vector<std::string> lines_;
  std::size_t given_ = 0;
  std::string name_ = "<terminal>";
};

/// True when `message`, a log message, holds the line `line` as JSON writes it.
bool holdsLine(const std::string& message, const std::string& line) {
  return message.find("\"" + line + "\"") != std::string::npos;
}

TEST(LiveNews, APageHearsOfTypedLinesAndTheSettingsTheyChange) {
  std::ostringstream log;
  tolvek_sim::Simulator simulator(log);
  ASSERT_TRUE(simulator.load(tolvek::test::pluginPath())) << log.str();
  std::promise<void> open;
  tolvek_sim::LiveSession::Setup setup;
  setup.terminal = std::make_unique<GatedLines>(
      open.get_future().share(), std::vector<std::string>{"sim_gravity 100", "tolvek_x_size 1200",
                                                          "sim_echo typed\x1b", "exit"});
  std::string error;
  std::unique_ptr<tolvek_sim::LiveSession> live =
      tolvek_sim::LiveSession::start(simulator, std::move(setup), error);
  ASSERT_TRUE(live) << error;
  std::thread session([&] { simulator.run(*live); });

  const std::string host = "127.0.0.1:" + std::to_string(live->listening().port);
  Client page(live->listening().port);
  ASSERT_FALSE(page.open({host, "http://" + host, "tolvek, token-" + live->token().text()}));
  const std::optional<std::string> hello = page.readType("hello");
  ASSERT_TRUE(hello);
  EXPECT_NE(hello->find(R"("name":"sim_gravity","value":"650","default":"650")"), std::string::npos)
      << *hello;
  open.set_value();

  std::vector<std::string> settings;
  std::string logged;
  for (int i = 0; i < 40 && !holdsLine(logged, "typed\\\\x1b"); ++i) {
    Failure failure;
    const std::optional<std::string> message = page.read(failure);
    if (!message) break;
    if (message->starts_with(R"({"type":"setting")")) settings.push_back(*message);
    if (message->starts_with(R"({"type":"log")")) logged += *message;
  }
  session.join();
  live->end();
  EXPECT_EQ(settings, (std::vector<std::string>{
                          R"({"type":"setting","name":"sim_gravity","value":"100"})",
                          R"({"type":"setting","name":"tolvek_x_size","value":"1200"})"}));
  EXPECT_TRUE(holdsLine(logged, "> sim_gravity 100")) << logged;
  EXPECT_TRUE(holdsLine(logged, "> sim_echo typed\\\\x1b")) << logged;
  EXPECT_TRUE(holdsLine(logged, "typed\\\\x1b")) << logged;
  EXPECT_EQ(log.str().find("> sim_"), std::string::npos) << "the terminal shows what was typed";
  EXPECT_EQ(simulator.stepper().physics().gravity, 100);
}

}  // namespace
}  // namespace tolvek::server_test
