// What the session's log tells its listener: each event as it is, with the line the log
// shows of it, and the other lines as Said; what its stream gets of the same.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "tolvek-sim/events/SessionEvent.h"
#include "tolvek-sim/session/SessionLog.h"

namespace tolvek::test {
namespace {

using tolvek_sim::BoxNews;
using tolvek_sim::LineRun;
using tolvek_sim::SessionEvent;

/// A log on a string, and what its listener heard: each event's kind (its index in
/// SessionEvent) and line.
struct Heard {
  std::ostringstream out;
  tolvek_sim::SessionLog log{out};
  std::vector<std::pair<std::size_t, std::string>> events;
  std::vector<bool> moving;  ///< of each drawn box's news heard

  Heard() {
    log.setListener([this](const SessionEvent& event, std::string_view shown) {
      events.emplace_back(event.index(), shown);
      if (const BoxNews* news = std::get_if<BoxNews>(&event)) moving.push_back(news->moving);
    });
  }
};

constexpr std::size_t kLine = 0, kError = 1, kNotice = 2, kBox = 3, kSaid = 9;

BoxNews drawnAt(float x) {
  BoxNews news;
  news.change = BoxNews::Change::Drawn;
  news.tick = 12;
  news.from = {x, 0, 0};
  news.to = {x + 2, 2, 2};
  return news;
}

TEST(SessionLog, TellsTheListenerEachEventWithItsLine) {
  Heard heard;
  heard.log.tell(LineRun{LineRun::Origin::Page, "help", {}, 0});
  heard.log.tell(LineRun{LineRun::Origin::Typed, "sim_tick 1", {}, 0});
  heard.log.tell(LineRun{LineRun::Origin::Script, "sim_tick 2", "demo.txt", 4});
  heard.log.say() << "sim_gravity -650\n";
  heard.log.startLine("demo.txt:4: ");
  heard.log.error("no such thing");
  heard.log.endLine();
  using Event = std::pair<std::size_t, std::string>;
  EXPECT_EQ(heard.events, (std::vector<Event>{{kLine, "page> help"},
                                              {kLine, "> sim_tick 1"},
                                              {kLine, ""},
                                              {kSaid, "sim_gravity -650"},
                                              {kError, "demo.txt:4: error: no such thing"}}));
  // The terminal shows what was typed itself, and a script's lines are never echoed.
  EXPECT_EQ(heard.out.str(), "page> help\nsim_gravity -650\ndemo.txt:4: error: no such thing\n");
  EXPECT_EQ(heard.log.errors(), 1);
}

TEST(SessionLog, AQuietLogTellsItsErrorsAlone) {
  Heard heard;
  heard.log.setQuiet(true);
  heard.log.notice("clamped");
  heard.log.setInBurst(true);
  heard.log.tell(drawnAt(0));
  heard.log.setInBurst(false);
  heard.log.say() << "said\n";
  heard.log.error("wrong");
  using Event = std::pair<std::size_t, std::string>;
  EXPECT_EQ(heard.events, (std::vector<Event>{{kError, "error: wrong"}}));
  EXPECT_EQ(heard.out.str(), "error: wrong\n");
}

// A drag's burst: the listener hears each drawn box's news at once as moving, the stream
// the burst's latest alone, before what follows it; out of a burst the news stands.
TEST(SessionLog, ABurstsBoxNewsIsHeardMovingAndWrittenLatestAlone) {
  Heard heard;
  heard.log.setInBurst(true);
  heard.log.tell(drawnAt(0));
  heard.log.tell(drawnAt(10));
  EXPECT_EQ(heard.out.str(), "");
  heard.log.setInBurst(false);
  heard.log.notice("after");
  heard.log.tell(drawnAt(20));
  EXPECT_EQ(
      heard.out.str(),
      "tick 12 (0.10 s): the box is drawn from (10, 0, 0) to (12, 2, 2), centre (11, 1, 1)\n"
      "after\n"
      "tick 12 (0.10 s): the box is drawn from (20, 0, 0) to (22, 2, 2), centre (21, 1, 1)\n");
  EXPECT_EQ(heard.moving, (std::vector<bool>{true, true, false}));
  ASSERT_EQ(heard.events.size(), 4U);
  EXPECT_EQ(heard.events[0].first, kBox);
  EXPECT_EQ(heard.events[2], (std::pair<std::size_t, std::string>{kNotice, "after"}));
}

}  // namespace
}  // namespace tolvek::test
