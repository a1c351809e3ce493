// A live page's messages as the session's handler takes them, with the real plug-in loaded:
// which console lines they run, echoed or not, at what rate, and what a page is told of
// those it may not run.
#include "tolvek-sim/live/PageHandler.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "PluginFixture.h"
#include "tolvek-sim/session/Simulator.h"

namespace tolvek::test {
namespace {

using tolvek_sim::PageHandler;

class PageHandlerTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(simulator.load(pluginPath())) << log.str(); }

  /// What page 1 sending `message` at `now` runs, its replies in `replies`.
  std::optional<PageHandler::Line> send(const std::string& message,
                                        PageHandler::Time now = PageHandler::Time{}) {
    replies.clear();
    return handler.handle(1, message, now, replies);
  }
  /// The one reply, when it is an error; empty otherwise.
  std::string error() const {
    if (replies.size() != 1 || replies[0].to != 1 ||
        !replies[0].text.starts_with(R"({"type":"error","message":")")) {
      return "";
    }
    return replies[0].text;
  }

  std::ostringstream log;
  tolvek_sim::Simulator simulator{log};
  PageHandler handler{simulator, [this] { return simulator.names(); },
                      [](tolvek_sim::ConnectionId, std::string, std::string&) {
                        return std::optional<std::string>("/replay/0");
                      }};
  std::vector<PageHandler::Reply> replies;
};

/// A quiet or a camera message and the line it runs, if it may run one.
struct Unechoed {
  const char* name;
  std::string message;
  std::optional<std::string> runs;  ///< nothing: refused, with an error to the page
  friend void PrintTo(const Unechoed& c, std::ostream* os) { *os << c.name; }
};

class UnechoedLine : public PageHandlerTest, public ::testing::WithParamInterface<Unechoed> {};

TEST_P(UnechoedLine, RunsOnlyASettingsValueOrTheCamera) {
  const Unechoed& c = GetParam();
  const std::optional<PageHandler::Line> line = send(c.message);
  if (c.runs) {
    ASSERT_TRUE(line) << c.message << ": " << (replies.empty() ? "" : replies[0].text);
    EXPECT_EQ(line->text, *c.runs);
    EXPECT_FALSE(line->echoed);
    EXPECT_TRUE(replies.empty());
    return;
  }
  EXPECT_FALSE(line) << "it runs " << line->text;
  const bool quiet = c.message.find(R"("quiet")") != std::string::npos;
  EXPECT_NE(error().find(quiet ? "a quiet line sets a setting to one value, NAME VALUE"
                               : "a camera message holds sim_camera's numbers"),
            std::string::npos)
      << (replies.empty() ? "no reply" : replies[0].text);
  // Logged once, however often it comes.
  send(c.message);
  EXPECT_NE(error(), "");
  const std::string told = log.str();
  const std::string logged = "server: a page sent a line that runs unechoed only as";
  EXPECT_NE(told.find(logged), std::string::npos) << told;
  EXPECT_EQ(told.find(logged), told.rfind(logged)) << told;
}

/// A quiet message of `text`.
std::string quiet(const std::string& text) { return R"({"type":"quiet","text":")" + text + "\"}"; }
/// A camera message of `text`.
std::string camera(const std::string& text) {
  return R"({"type":"camera","text":")" + text + "\"}";
}

INSTANTIATE_TEST_SUITE_P(
    Live, UnechoedLine,
    ::testing::Values(
        Unechoed{"APluginSetting", quiet("tolvek_x_size 1200"), "tolvek_x_size 1200"},
        // The page's sliders drag the world's settings too.
        Unechoed{"AWorldSetting", quiet("sim_gravity 300"), "sim_gravity 300"},
        Unechoed{"AQuotedValue", quiet(R"(tolvek_move_center \"x 300\")"),
                 R"(tolvek_move_center "x 300")"},
        Unechoed{"ACommand", quiet("tolvek_place"), std::nullopt},
        Unechoed{"TheBall", quiet("sim_ball 0 0 500 0 0 0"), std::nullopt},
        Unechoed{"APicture", quiet("sim_svg q.svg"), std::nullopt},
        Unechoed{"AnEcho", quiet("sim_echo hidden"), std::nullopt},
        Unechoed{"TheCameraAsAQuietLine", quiet("sim_camera 1 2 3 0 0 0"), std::nullopt},
        Unechoed{"ANameAlone", quiet("tolvek_x_size"), std::nullopt},
        Unechoed{"TwoValues", quiet("tolvek_x_size 1200 1300"), std::nullopt},
        Unechoed{"AnUnknownName", quiet("tolvek_x_siz 1200"), std::nullopt},
        Unechoed{"AQuoteLeftOpen", quiet(R"(tolvek_move_center \"x 300)"), std::nullopt},
        Unechoed{"Nothing", quiet(""), std::nullopt},
        Unechoed{"TheView", camera("1 2 3 0 0 0"), "sim_camera 1 2 3 0 0 0"},
        Unechoed{"TheViewAndItsField", camera("-2600 -1900 1500 0 0 450 90"),
                 "sim_camera -2600 -1900 1500 0 0 450 90"},
        Unechoed{"TooFewForAView", camera("1 2 3"), std::nullopt},
        Unechoed{"AViewAndMore", camera("1 2 3 0 0 0 90 sim_svg q.svg"), std::nullopt},
        Unechoed{"AViewLeftOpen", camera(R"(1 2 3 0 0 \"0)"), std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// A page's Tab completes what the console's does: after a name, the words it takes.
TEST_F(PageHandlerTest, APagesTabCompletesTheChoicesAfterAName) {
  send(R"({"type":"complete","text":"sim_world a"})");
  ASSERT_EQ(replies.size(), 1U);
  EXPECT_NE(replies[0].text.find(R"("replacement":"arena ")"), std::string::npos)
      << replies[0].text;
  send(R"({"type":"complete","text":"tolvek_moving "})");
  ASSERT_EQ(replies.size(), 1U);
  EXPECT_NE(replies[0].text.find(R"("choices":["0","1"])"), std::string::npos) << replies[0].text;
}

TEST_F(PageHandlerTest, OfLinesSentAtOnceTheBurstRunsAndTheNextIsRefusedUntilTheRateRefills) {
  const PageHandler::Time start{};
  int ran = 0;
  for (int i = 0; i < 150; ++i) {
    const bool runs = send(R"({"type":"line","text":"sim_echo fast"})", start).has_value();
    if (i == 100) {
      EXPECT_FALSE(runs) << "the 101st ran";
      EXPECT_NE(error().find("at most 50 console lines a second; this one was not run"),
                std::string::npos)
          << (replies.empty() ? "no reply" : replies[0].text);
    }
    ran += runs;
  }
  EXPECT_EQ(ran, 100);
  // Another page has a rate of its own.
  std::vector<PageHandler::Reply> others;
  EXPECT_TRUE(handler.handle(2, R"({"type":"line","text":"sim_echo other"})", start, others));
  // A second on, 50 more have come due, and no more.
  const PageHandler::Time later = start + std::chrono::seconds(1);
  ran = 0;
  for (int i = 0; i < 60; ++i) {
    ran += send(R"({"type":"quiet","text":"tolvek_x_size 1200"})", later).has_value();
  }
  EXPECT_EQ(ran, 50);
}

TEST_F(PageHandlerTest, AReplayPageNotOfferedIsAnErrorToThePageThatAsked) {
  PageHandler refusing{simulator, [this] { return simulator.names(); },
                       [](tolvek_sim::ConnectionId, std::string, std::string& error) {
                         error = "ask again in a moment";
                         return std::optional<std::string>();
                       }};
  replies.clear();
  EXPECT_FALSE(refusing.handle(3, R"({"type":"replay"})", PageHandler::Time{}, replies));
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0].to, 3u);
  EXPECT_EQ(replies[0].text, R"({"type":"error","message":"ask again in a moment"})");
  EXPECT_EQ(log.str().find("is ready for the page"), std::string::npos) << log.str();
}

}  // namespace
}  // namespace tolvek::test
