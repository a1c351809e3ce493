// The trace: each record's fields and tick, the records kept, the plug-in's calls seen through it.
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "SimulatorFixture.h"
#include "TraceRecords.h"
#include "testhost/Trace.h"

namespace tolvek::test {
namespace {

using Fields = std::vector<std::string>;

// The fields of each call and event after "tick" and "op" or "event", in order.
const std::map<std::string, Fields> kOpFields{
    {"registerCvar",
     {"name", "default", "description", "searchable", "hasMin", "min", "hasMax", "max", "save"}},
    {"addOnValueChanged", {"cvar"}},
    {"registerNotifier", {"name", "description", "permission"}},
    {"getCvar", {"name"}},
    {"getIntValue", {"cvar", "value"}},
    {"getFloatValue", {"cvar", "value"}},
    {"getBoolValue", {"cvar", "value"}},
    {"getStringValue", {"cvar", "value"}},
    {"IsInFreeplay", {"value"}},
    {"GetGameEventAsServer", {}},
    {"GetGameCar", {}},
    {"RegisterDrawable", {}},
    {"UnregisterDrawables", {}},
    {"IsNull", {"actor", "value"}},
    {"GetGameBalls", {"count"}},
    {"Get", {"index"}},
    {"GetLocation", {"actor", "value"}},
    {"GetVelocity", {"actor", "value"}},
    {"SetVelocity", {"actor", "value"}},
    {"HookEvent", {"event"}},
    {"UnhookEvent", {"event"}},
    {"GetSize", {"value"}},
    {"SetColor", {"value"}},
    {"Project", {"point", "value"}},
    {"DrawLine", {"from", "to"}},
};
// Events follow the same scheme as the calls above: names in written order, and an empty list for
// a record that has only its tick and its name.
const std::map<std::string, Fields> kEventFields{
    {"load",
     {"path", "world", "gravity", "restitution", "friction", "drag", "maxSpeed", "ballRadius"}},
    {"line", {"number", "text"}},
    {"hook", {}},
    {"frame", {}},
    {"error", {"message"}},
    {"notice", {"message"}},
    {"unload", {}},
};

/// A script that makes every call and event happen at least once.
const char* const kEveryCall = R"(tolvek_bouncyness 0.5
tolvek_x_size 99999
tolvek_move_center x
tolvek_place
sim_ball 100 200 967 0 0 -1000
sim_tick 2
tolvek_moving 1
sim_tick
sim_freeplay 0
sim_tick
)";

// True for an array of exactly size numbers. With integers set, each number must also survive a
// round trip through long long: 255 does, while 255.5 becomes 255 and fails.
bool isVectorOf(const JsonValue& v, std::size_t size, bool integers) {
  const JsonValue::Array* items = v.array();
  if (items == nullptr || items->size() != size) return false;
  for (const JsonValue& item : *items) {
    if (!item.isNumber()) return false;
    if (integers && item.number() != static_cast<double>(static_cast<long long>(item.number()))) {
      return false;
    }
  }
  return true;
}

class TraceTest : public SimulatorTest {
 protected:
  /// The trace of `script`, one parsed record a line.
  std::vector<TraceRecord> traceOf(const std::string& script) {
    // The simulator writes the trace to a file in the test's folder, and the records are parsed
    // from it after the run.
    runScript(script, {"--trace", path("t.jsonl")});
    return traceRecords(read("t.jsonl"));
  }
};

TEST_F(TraceTest, EveryRecordFollowsTheSchema) {
  const std::vector<TraceRecord> records = traceOf(kEveryCall);
  std::set<std::string> seen;
  // Carries the previous record's tick through the loop. Equal ticks are fine, since many records
  // share one; only a smaller one fails.
  double lastTick = 0;
  for (const TraceRecord& record : records) {
    const JsonValue::Object& members = *record.value.object();
    // Asserted before members[0] and members[1] are used, as a shorter record would be read out of
    // bounds.
    ASSERT_GE(members.size(), 2u);
    ASSERT_EQ(members[0].first, "tick");
    ASSERT_TRUE(members[0].second.isNumber());
    EXPECT_GE(members[0].second.number(), lastTick) << "ticks never go back";
    lastTick = members[0].second.number();
    const std::string kind = members[1].first;
    ASSERT_TRUE(kind == "op" || kind == "event") << kind;
    const std::string name = members[1].second.string();
    const auto& table = kind == "op" ? kOpFields : kEventFields;
    const auto expected = table.find(name);
    // An unlisted name stops the test here, before the end iterator could be dereferenced. A new
    // call or event therefore needs an entry in one of the tables.
    ASSERT_NE(expected, table.end()) << "unknown " << kind << " " << name;
    Fields fields;
    for (std::size_t i = 2; i < members.size(); ++i) fields.push_back(members[i].first);
    // Vector equality makes a missing, an extra and a reordered field all fail.
    EXPECT_EQ(fields, expected->second) << name;
    seen.insert(name);

    // The shape of a field depends on its key and sometimes on the record's name. World points and
    // velocities have three numbers, screen points and sizes two integers, colours four integers.
    // Project has both kinds: a world point going in and a screen value coming out.
    for (const auto& [key, value] : members) {
      if (key == "point" || (key == "value" && (name == "GetLocation" || name == "GetVelocity" ||
                                                name == "SetVelocity"))) {
        EXPECT_TRUE(isVectorOf(value, 3, false)) << name << " " << key;
      } else if (key == "from" || key == "to" ||
                 (key == "value" && (name == "GetSize" || name == "Project"))) {
        EXPECT_TRUE(isVectorOf(value, 2, true)) << name << " " << key;
      } else if (key == "value" && name == "SetColor") {
        EXPECT_TRUE(isVectorOf(value, 4, true)) << name;
      }
    }
  }
  // The opposite check: each table entry must have occurred in the run. Whoever adds an entry also
  // has to make kEveryCall trigger it, or this loop reports it as unseen.
  for (const auto& table : {kOpFields, kEventFields}) {
    for (const auto& [name, fields] : table) EXPECT_TRUE(seen.count(name)) << name << " unseen";
  }
}

TEST_F(TraceTest, TickCountsTicksCompletedBeforeTheRecord) {
  std::vector<std::pair<double, std::string>> events;
  for (const TraceRecord& record : traceOf("tolvek_place\nsim_tick 2\n")) {
    // Calls have an empty event() and are left out, so only the events remain to be compared.
    if (!record.event().empty()) events.emplace_back(record.tick(), record.event());
  }
  using Events = std::vector<std::pair<double, std::string>>;
  // Both script lines carry 0, because the line "sim_tick 2" is recorded before its ticks run.
  // Each tick then gives a hook followed by a frame, and the unload carries 2, the number of
  // completed ticks.
  EXPECT_EQ(events, (Events{{0, "load"},
                            {0, "line"},
                            {0, "line"},
                            {0, "hook"},
                            {0, "frame"},  // the first tick's frame carries 0
                            {1, "hook"},
                            {1, "frame"},
                            {2, "unload"}}));
}

TEST_F(TraceTest, RegistrationIsTheFirstThingThePluginDoes) {
  std::vector<std::string> names;
  // The script is empty, so the settings come from loading alone. The comparison covers names and
  // order, and renaming or moving a registration breaks it.
  for (const TraceRecord& record : callsTo(traceOf(""), "registerCvar")) {
    names.push_back(record.field("name").string());
  }
  EXPECT_EQ(names, (std::vector<std::string>{"tolvek_x_size", "tolvek_y_size", "tolvek_z_size",
                                             "tolvek_moving", "tolvek_x_speed", "tolvek_y_speed",
                                             "tolvek_z_speed", "tolvek_x_moving_distance",
                                             "tolvek_y_moving_distance", "tolvek_z_moving_distance",
                                             "tolvek_move_center", "tolvek_bouncyness"}));
}

TEST_F(TraceTest, TraceOnlyKeepsTheNamedCallsAndEvents) {
  // The list mixes a call with an event and has a space after the comma, which must not become
  // part of the second name.
  const SimRun run = runScript("tolvek_place\nsim_ball 100 200 967 0 0 -1000\nsim_tick 3\n",
                               {"--trace", path("t.jsonl"), "--trace-only", "SetVelocity, line"});
  ASSERT_EQ(run.status, 0) << run.err;
  std::vector<std::string> kept;
  for (const TraceRecord& record : traceRecords(read("t.jsonl"))) {
    // A record is either a call or an event, so whichever name is not empty identifies it.
    kept.push_back(record.op().empty() ? record.event() : record.op());
  }
  // Three script lines give three "line" records, all before the first tick. Only one SetVelocity
  // follows in three ticks: the ball is thrown back once and not again while it moves away.
  EXPECT_EQ(kept, (std::vector<std::string>{"line", "line", "line", "SetVelocity"}));
}

/// Counts the writes that reach it and keeps what they wrote.
class CountingBuffer final : public std::stringbuf {
 public:
  int writes = 0;

 protected:
  // Counts bulk writes, which an ostream passes on through xsputn. The text itself still goes to
  // the base class, so str() returns all of it.
  std::streamsize xsputn(const char* text, std::streamsize count) override {
    ++writes;
    return std::stringbuf::xsputn(text, count);
  }
};

TEST(TraceBuffer, ManyRecordsReachTheStreamWholeInFewWrites) {
  CountingBuffer sink;
  std::ostream out(&sink);
  std::string expected;
  {
    // Lives in an inner block so that its destruction, which has to deliver the remaining text,
    // comes before the final comparison.
    testhost::Trace trace(out);
    const std::string longText(100000, 'x');  // longer than the buffer
    for (int i = 0; i < 4000; ++i) {
      trace.setTick(i);
      // Lengths run from 0 to 96 and start over, so records end at varying places in the buffer
      // and some texts are empty: i = 97 gives length 0. Record 1234 takes the long text instead.
      const std::string text =
          i == 1234 ? longText : std::string(static_cast<std::size_t>(i % 97), 'a' + i % 26);
      trace.event("line").field("number", i).field("text", text);
      expected += "{\"tick\":" + std::to_string(i) +
                  ",\"event\":\"line\",\"number\":" + std::to_string(i) + ",\"text\":\"" + text +
                  "\"}\n";
    }
    // Still inside the block: if the sink already held everything, nothing would have been
    // buffered.
    EXPECT_LT(sink.str().size(), expected.size()) << "the last lines wait in the buffer";
  }
  EXPECT_EQ(sink.str(), expected);
  // Full buffers alone would need about size / kCapacity writes. The three extra leave room for
  // partly filled ones, such as the remainder at the end.
  EXPECT_LE(sink.writes, static_cast<int>(expected.size() / testhost::TraceBuffer::kCapacity) + 3);
}

// One script and what its trace must show of a single call: how often it was made and what the
// last record contains.
struct ScriptCase {
  const char* name;
  std::string script;
  std::string op;         ///< the call checked
  int count;              ///< how often it is made
  std::string lastHolds;  ///< text that its last record holds
  friend void PrintTo(const ScriptCase& c, std::ostream* os) { *os << c.name; }
};

// Adds only the parameter interface, because TraceTest already derives from testing::Test and
// TestWithParam would bring in a second copy of that base.
class PluginThroughTheTrace : public TraceTest, public ::testing::WithParamInterface<ScriptCase> {};

TEST_P(PluginThroughTheTrace, Script) {
  const ScriptCase& c = GetParam();
  const SimRun run = runScript(c.script, {"--trace", path("t.jsonl")});
  const std::vector<TraceRecord> calls = callsTo(traceRecords(read("t.jsonl")), c.op);
  EXPECT_EQ(calls.size(), static_cast<std::size_t>(c.count)) << run.out;
  // With no calls there is no last record, so an empty string stands in for it. A case that
  // expects none has an empty lastHolds, which find() locates at position 0 of any string.
  const std::string last = calls.empty() ? "" : calls.back().line;
  EXPECT_NE(last.find(c.lastHolds), std::string::npos) << last;
}

// The numbers follow from the scripts. A box has twelve lines, so two placements draw 24, and
// three frames with two ends a line project 72 points. A speed of 5 over three ticks moves the
// corner at -500 to -485. Bouncyness 0.5 turns a velocity of -800 into 400, while the default
// returns -1000 as 1000. The colour is set once for the twelve lines of a frame.
INSTANTIATE_TEST_SUITE_P(
    Scripts, PluginThroughTheTrace,
    ::testing::Values(
        ScriptCase{"PlacedBoxDrawsTwelveWhiteLines", "tolvek_place\nsim_tick\n", "DrawLine", 12,
                   "\"from\":"},
        ScriptCase{"LinesAreWhite", "tolvek_place\nsim_tick\n", "SetColor", 1,
                   "\"value\":[255,255,255,255]"},
        ScriptCase{"NothingDrawnBeforePlacement", "sim_tick 5\n", "DrawLine", 0, ""},
        ScriptCase{"BallInsideIsThrownBack",
                   "tolvek_place\nsim_ball 100 200 967 0 0 -1000\nsim_tick\n", "SetVelocity", 1,
                   "\"actor\":\"ball\",\"value\":[0,0,1000]"},
        ScriptCase{"BouncinessScalesTheBounce",
                   "tolvek_bouncyness 0.5\ntolvek_place\nsim_ball 467 100 617 -800 0 0\nsim_tick\n",
                   "SetVelocity", 1, "\"value\":[400,0,0]"},
        ScriptCase{"MovingBoxCarriesItsCorners",
                   "tolvek_moving 1\ntolvek_x_speed 5\ntolvek_x_moving_distance 100\n"
                   "tolvek_place\nsim_tick 3\n",
                   "Project", 72, "\"point\":[-485,500,17]"},
        ScriptCase{"SecondPlacementAddsADrawable", "tolvek_place\ntolvek_place\nsim_tick\n",
                   "DrawLine", 24, ""},
        // The game function's name as the game spells it: written out here apart from its
        // declaration, so that a slip in either shows.
        ScriptCase{"FreePlayEndingSwitchesTheBoxOff", "tolvek_place\nsim_freeplay 0\nsim_tick 3\n",
                   "UnhookEvent", 1, "Function TAGame.Car_TA.SetVehicleInput"},
        ScriptCase{"NoCarNoPlacement", "sim_car none\ntolvek_place\nsim_tick\n", "IsNull", 1,
                   "\"actor\":\"car\",\"value\":true"},
        ScriptCase{"NoBallEndsTheTick", "tolvek_place\nsim_tick\n", "GetGameBalls", 1,
                   "\"count\":0"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tolvek::test
