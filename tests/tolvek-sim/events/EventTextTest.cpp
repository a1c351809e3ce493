// The line the log shows of each kind of event, as the log has always told it, and the JSON
// the pages get of an event: its kind, its fields and that line.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>

#include "tolvek-sim/events/EventJson.h"
#include "tolvek-sim/events/EventText.h"
#include "tolvek-sim/events/SessionEvent.h"

namespace tolvek::test {
namespace {

using tolvek_sim::BoxNews;
using tolvek_sim::LineRun;
using tolvek_sim::SessionEvent;

// News that a command caused: the tick is left unset, and the line then opens with the command's
// name instead of a time.
BoxNews commandNews(BoxNews::Change change, BoxNews::Reason reason = BoxNews::Reason::None) {
  BoxNews news;
  news.change = change;
  news.reason = reason;
  news.command = "tolvek_place";
  return news;
}

// News that came about in a tick: with no command named, the line opens with the tick and its
// seconds at 120 ticks a second, so tick 120 reads "tick 120 (1.00 s)".
BoxNews tickNews(BoxNews::Change change, std::int64_t tick) {
  BoxNews news;
  news.change = change;
  news.tick = tick;
  return news;
}

// Takes the news by value and hands back the changed copy, so it can wrap commandNews inside a
// table entry. News that doesn't pass through here has no car, which the log's line leaves out and
// the JSON gives as null.
BoxNews withCar(BoxNews news, Vector car) {
  news.car = car;
  return news;
}

// The two points are opposite corners of the box, and the line works out the centre from them:
// heights 17 and 1017 give (17 + 1017) / 2 = 517.
BoxNews drawn(std::int64_t tick, Vector from, Vector to) {
  BoxNews news = tickNews(BoxNews::Change::Drawn, tick);
  news.from = from;
  news.to = to;
  return news;
}

// The one news here with both a tick and a reason: tick 240 gives 240 / 120 = 2.00 s, and the
// reason adds "as free play is off" to the plain line of a box that goes off.
BoxNews freePlayOff() {
  BoxNews news = tickNews(BoxNews::Change::Off, 240);
  news.reason = BoxNews::Reason::FreePlayIsOff;
  return news;
}

// The tick is fixed at 60, which the lines show as 0.50 s. An empty face stands for a velocity set
// without a known face, and the line then speaks of the ball's velocity, not of a bounce.
tolvek_sim::Bounce bounce(const char* face, Vector before, Vector after, bool changed = true) {
  tolvek_sim::Bounce told{60, {}, before, after, changed};
  // The face is an array inside the event, so the text is copied in along with its closing null,
  // hence the 1 added: "+Z" takes three bytes and "" takes one. A face given here must fit that
  // array.
  std::memcpy(told.face, face, std::strlen(face) + 1);
  return told;
}

// A run of 3 bounces from tick 200 to tick 8000, which the line shows as 200 / 120 = 1.67 s to
// 8000 / 120 = 66.67 s. Only the face and the two flags differ between cases, since they decide
// how the line ends.
tolvek_sim::BounceRun run(const char* face, bool resting, bool explained) {
  tolvek_sim::BounceRun told{200, 8000, 3, {}, {0, 0, -1}, {0, 0, 0.5F}, resting, explained};
  // Copied with its closing null, as in bounce().
  std::memcpy(told.face, face, std::strlen(face) + 1);
  return told;
}

/// An event and the line the log shows of it.
struct TextCase {
  const char* name;
  // Holds whichever kind of event the case builds, so one table can cover them all and eventText
  // has to tell the kinds apart.
  SessionEvent event;
  const char* shown;  ///< "" for none
  friend void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }
};

class EventText : public ::testing::TestWithParam<TextCase> {};

TEST_P(EventText, IsTheLogsLine) {
  // The whole line is compared, so a change of wording, rounding or punctuation in the log has to
  // be made in the table as well.
  EXPECT_EQ(tolvek_sim::eventText(GetParam().event), GetParam().shown);
}

// Times are rounded to hundredths: tick 1 is 0.0083 s and reads 0.01, tick 130 reads 1.08. Line
// breaks and control characters come out as visible escapes, so that text from a page can't start
// a log line of its own. A run says that the ball rests only for +Z, so -X with the resting flag
// set ends early, and the explained flag drops the part about sinking. A summary leaves out goals
// when there are none but shows 0 bounces and 0 errors, and a count of 1 takes the singular.
INSTANTIATE_TEST_SUITE_P(
    Cases, EventText,
    ::testing::Values(
        TextCase{"PageLine", LineRun{LineRun::Origin::Page, "sim_tick 5", {}, 0},
                 "page> sim_tick 5"},
        TextCase{"TypedLine", LineRun{LineRun::Origin::Typed, "help", {}, 0}, "> help"},
        TextCase{"ScriptLineNotShown", LineRun{LineRun::Origin::Script, "help", "demo.txt", 3}, ""},
        TextCase{"PageLineOfTwoLinesStaysOne",
                 LineRun{LineRun::Origin::Page, "sim_echo a\nerror: b\x1b", {}, 0},
                 "page> sim_echo a\\nerror: b\\x1b"},
        TextCase{"ErrorOfAScriptsLine",
                 tolvek_sim::ErrorEvent{"demo.txt:12: ", "sim_tick: takes a whole number"},
                 "demo.txt:12: error: sim_tick: takes a whole number"},
        TextCase{"TypedError", tolvek_sim::ErrorEvent{"", "two\nlines"}, "error: two\\nlines"},
        TextCase{"Notice", tolvek_sim::NoticeEvent{"line 3: ", "tolvek_x_size set to 4000"},
                 "line 3: tolvek_x_size set to 4000"},
        TextCase{"BoxOnPlacedAtTheCar", withCar(commandNews(BoxNews::Change::On), {0, 0, 17}),
                 "tolvek_place: the box is on, placed at the car (0, 0, 17)"},
        TextCase{"BoxOnWithoutTheCar", commandNews(BoxNews::Change::On),
                 "tolvek_place: the box is on"},
        TextCase{"BoxOnInATick", tickNews(BoxNews::Change::On, 120),
                 "tick 120 (1.00 s): the box is on"},
        TextCase{"BoxOffInATick", tickNews(BoxNews::Change::Off, 1),
                 "tick 1 (0.01 s): the box is off"},
        TextCase{"BoxOffWithFreePlay", freePlayOff(),
                 "tick 240 (2.00 s): the box is off, as free play is off"},
        TextCase{"BoxOffByACommand", commandNews(BoxNews::Change::Off),
                 "tolvek_place: the box is off"},
        TextCase{"BoxOffAlready", commandNews(BoxNews::Change::OffAlready),
                 "tolvek_place: the box was off already"},
        TextCase{"BoxPlacedAnew", withCar(commandNews(BoxNews::Change::Placed), {100, -50.5F, 17}),
                 "tolvek_place: the box is placed anew at the car (100, -50.5, 17)"},
        TextCase{"BoxDrawn", drawn(12, {-500, -500, 17}, {500, 500, 1017}),
                 "tick 12 (0.10 s): the box is drawn from (-500, -500, 17) to (500, 500, 1017), "
                 "centre (0, 0, 517)"},
        TextCase{"NothingChanged", commandNews(BoxNews::Change::Nothing),
                 "tolvek_place changed nothing"},
        TextCase{"NothingChangedWithoutACar",
                 commandNews(BoxNews::Change::Nothing, BoxNews::Reason::NoCar),
                 "tolvek_place changed nothing: there is no car"},
        TextCase{"NothingChangedOnAlready",
                 commandNews(BoxNews::Change::Nothing, BoxNews::Reason::OnAlready),
                 "tolvek_place changed nothing: the box is on already"},
        TextCase{"BounceOffAFace", bounce("+Z", {0, 0, -500}, {0, 0, 250}),
                 "tick 60 (0.50 s): ball bounced off +Z: velocity (0, 0, -500) -> (0, 0, 250)"},
        TextCase{"VelocityOfNoFace", bounce("", {1, 2, 3}, {4, 5, 6}),
                 "tick 60 (0.50 s): ball velocity (1, 2, 3) -> (4, 5, 6)"},
        TextCase{"VelocityUnchanged", bounce("", {1, 2, 3}, {1, 2, 3}, false),
                 "tick 60 (0.50 s): ball velocity (1, 2, 3) set again, unchanged: no bounce"},
        TextCase{"RunResting", run("+Z", true, false),
                 "ticks 200-8000 (1.67-66.67 s): 3 more bounces off +Z, each keeping the ball's "
                 "speed within 1 unit/s, the last (0, 0, -1) -> (0, 0, 0.5): the ball rests on "
                 "the box, and sinks into it slowly, since the box only sets velocities"},
        TextCase{"RunRestingExplained", run("+Z", true, true),
                 "ticks 200-8000 (1.67-66.67 s): 3 more bounces off +Z, each keeping the ball's "
                 "speed within 1 unit/s, the last (0, 0, -1) -> (0, 0, 0.5): the ball rests on "
                 "the box"},
        TextCase{"RunOffASideRestsNowhere", run("-X", true, false),
                 "ticks 200-8000 (1.67-66.67 s): 3 more bounces off -X, each keeping the ball's "
                 "speed within 1 unit/s, the last (0, 0, -1) -> (0, 0, 0.5)"},
        TextCase{"Picture", tolvek_sim::OutputWritten{"picture", "out/a.png", false},
                 "picture: out/a.png"},
        TextCase{"ReplayPage", tolvek_sim::OutputWritten{"replay page", "file:///tmp/r.html", true},
                 "replay page: file:///tmp/r.html (open it in a browser)"},
        TextCase{"Warning", tolvek_sim::WarningEvent{"server: a page sent 2 bytes (logged once)"},
                 "server: a page sent 2 bytes (logged once)"},
        TextCase{"Goal", tolvek_sim::Goal{130, "-Y"}, "tick 130 (1.08 s): goal in the -Y net"},
        TextCase{"SummaryTimed", tolvek_sim::Summary{120, 60, 2, 0, 0, 5000},
                 "summary: 120 ticks (1.00 s), 60 frames, 2 bounces, 0 errors, 5000 ticks/s"},
        TextCase{"SummaryOfOnes", tolvek_sim::Summary{1, 1, 1, 1, 1, std::nullopt},
                 "summary: 1 tick (0.01 s), 1 frame, 1 bounce, 1 goal, 1 error"},
        TextCase{"SummaryOfGoals", tolvek_sim::Summary{1, 1, 0, 3, 0, std::nullopt},
                 "summary: 1 tick (0.01 s), 1 frame, 0 bounces, 3 goals, 0 errors"},
        TextCase{"Said", tolvek_sim::Said{"sim_gravity -650"}, "sim_gravity -650"}),
    [](const auto& info) { return std::string(info.param.name); });

// The pages get each event's kind and fields by name, and the line the log shows.
TEST(EventJson, HoldsTheKindTheFieldsAndTheLine) {
  // The line is handed in ready made and stored as "text", so "shown" needn't match the event. The
  // last argument is the most bytes that text may have, and 100 is far more than these cases need.
  EXPECT_EQ(tolvek_sim::eventJson(bounce("+Z", {0, 0, -500}, {0, 0, 250.5F}), "shown", 100),
            R"({"kind":"bounce","tick":60,"face":"+Z","before":[0,0,-500],"after":[0,0,250.5],)"
            R"("changed":true,"text":"shown"})");
  // News from a tick has no command, reason or car: the first two go out as empty strings and the
  // car as null, so the fields are there whatever the change was.
  BoxNews moving = drawn(12, {-500, -500, 17}, {500, 500, 1017});
  // drawn() doesn't set this flag, so it is set here to see it reach the JSON as true.
  moving.moving = true;
  EXPECT_EQ(tolvek_sim::eventJson(moving, "t", 100),
            R"({"kind":"box","change":"drawn","reason":"","command":"","tick":12,"car":null,)"
            R"("from":[-500,-500,17],"to":[500,500,1017],"moving":true,"text":"t"})");
  // Two escapings follow each other. The control byte first becomes the four characters \x1b, and
  // JSON then doubles their backslash; the quote needs only JSON's own backslash.
  EXPECT_EQ(tolvek_sim::eventJson(LineRun{LineRun::Origin::Page, "a\x1b\"", {}, 0}, "", 100),
            R"({"kind":"line","origin":"page","line":"a\\x1b\"","file":"","number":0,"text":""})")
      << "a control character goes to the pages escaped as the log shows it";
}

// A text beyond the most bytes is cut between characters, saying how much is left out.
TEST(EventJson, CutsALongTextBetweenCharacters) {
  // The text has 6 bytes, four letters and one character of two bytes, so a cut at 5 would split
  // that character. The cut falls back to 4 bytes and counts 2 as left out. The note itself comes
  // on top of the limit.
  EXPECT_EQ(tolvek_sim::eventJson(tolvek_sim::Said{"abcd\xC3\xA9"}, "abcd\xC3\xA9", 5),
            "{\"kind\":\"said\",\"text\":\"abcd... (2 bytes more: the terminal shows the whole "
            "line)\"}");
  // Exactly 5 bytes is still within the limit, so nothing is cut and no note is added.
  EXPECT_EQ(tolvek_sim::eventJson(tolvek_sim::Said{"abcde"}, "abcde", 5),
            R"({"kind":"said","text":"abcde"})");
}

}  // namespace
}  // namespace tolvek::test
