// The world's settings: as console lines, in help, trace and picture, and reaching the ball.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <sstream>
#include <string>

#include "JsonValue.h"
#include "PluginFixture.h"
#include "SimulatorFixture.h"
#include "tolvek-sim/session/Simulator.h"

namespace tolvek::test {
namespace {

// One console script and one line its output must hold. A case looks for a single line, so a
// setting's default, a change to it and a refusal each get a script of their own and fail under
// their own name.
struct WorldLineCase {
  const char* name;
  std::string script;
  std::string line;  ///< a line the log must hold
  // GoogleTest finds this friend by argument-dependent lookup and prints the case's name in a
  // failure, not the bytes of the struct.
  friend void PrintTo(const WorldLineCase& c, std::ostream* os) { *os << c.name; }
};

// WithParamInterface adds the parameter alone. TestWithParam would bring in a second
// ::testing::Test beside the one SimulatorTest already has.
class WorldSettingLines : public SimulatorTest,
                          public ::testing::WithParamInterface<WorldLineCase> {};

TEST_P(WorldSettingLines, Run) {
  const SimRun run = runScript(GetParam().script);
  // The added newline pins the end of the line, so "sim_friction 0" is not found in "sim_friction
  // 0.35". The exit status is left out, since accepted and refused scripts share this body.
  EXPECT_NE(run.out.find(GetParam().line + "\n"), std::string::npos) << run.out;
}

// A setting's name alone prints its value, so a script that changes one names it again to show
// what was kept. The limits are tried from both sides: restitution takes 1 and refuses 1.01. The
// last argument turns each name into a test name, so names must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Lines, WorldSettingLines,
    ::testing::Values(
        WorldLineCase{"WorldDefault", "sim_world\n", "sim_world arena"},
        WorldLineCase{"WorldOpen", "sim_world open\nsim_world\n", "sim_world open"},
        WorldLineCase{"WorldRoom", "sim_world room\nsim_world\n", "sim_world room"},
        // The room brings its own ball, and a radius set by hand stays through a change.
        WorldLineCase{"RoomBall", "sim_world room\nsim_ball_radius\n", "sim_ball_radius 92.75"},
        WorldLineCase{"RoomAndBackBall", "sim_world room\nsim_world open\nsim_ball_radius\n",
                      "sim_ball_radius 91.25"},
        WorldLineCase{"RadiusSetStays", "sim_ball_radius 60\nsim_world room\nsim_ball_radius\n",
                      "sim_ball_radius 60"},
        WorldLineCase{
            "WorldUnknown", "sim_world closed\n",
            "<stdin>:1: error: sim_world: argument 1, \"closed\", is neither room, arena nor open"},
        WorldLineCase{"FrictionDefault", "sim_friction\n", "sim_friction 0.35"},
        WorldLineCase{"FrictionSet", "sim_friction 0\nsim_friction\n", "sim_friction 0"},
        WorldLineCase{"FrictionAboveOne", "sim_friction 1.5\n",
                      "<stdin>:1: error: sim_friction: argument 1 (F), \"1.5\", is out of "
                      "range; it takes numbers from 0 to 1"},
        WorldLineCase{"GravityDefault", "sim_gravity\n", "sim_gravity 650"},
        WorldLineCase{"GravityUpwards", "sim_gravity -20.5\nsim_gravity\n", "sim_gravity -20.5"},
        WorldLineCase{"RestitutionDefault", "sim_restitution\n", "sim_restitution 0.6"},
        WorldLineCase{"RestitutionSet", "sim_restitution 1\nsim_restitution\n",
                      "sim_restitution 1"},
        WorldLineCase{"RestitutionAboveOne", "sim_restitution 1.01\n",
                      "<stdin>:1: error: sim_restitution: argument 1 (E), \"1.01\", is out of "
                      "range; it takes numbers from 0 to 1"},
        WorldLineCase{"RestitutionNotANumber", "sim_restitution high\n",
                      "<stdin>:1: error: sim_restitution: argument 1 (E), \"high\", is not a "
                      "number; it takes numbers from 0 to 1"},
        WorldLineCase{"DragDefault", "sim_drag\n", "sim_drag 0.03"},
        WorldLineCase{"DragNegative", "sim_drag -0.5\n",
                      "<stdin>:1: error: sim_drag: argument 1 (D), \"-0.5\", is out of range; it "
                      "takes numbers from 0 to 120"},
        WorldLineCase{"MaxSpeedDefault", "sim_max_speed\n", "sim_max_speed 6000"},
        WorldLineCase{"MaxSpeedTwoWords", "sim_max_speed 1 2\n",
                      "<stdin>:1: error: sim_max_speed: got 2 arguments; usage: sim_max_speed [S]"},
        WorldLineCase{"RadiusDefault", "sim_ball_radius\n", "sim_ball_radius 91.25"},
        WorldLineCase{"RadiusTooLarge", "sim_ball_radius 1022\n",
                      "<stdin>:1: error: sim_ball_radius: argument 1 (R), \"1022\", is out of "
                      "range; it takes numbers from 0 to 1000"},
        WorldLineCase{"RefusedKeepsTheValue", "sim_drag 500\nsim_drag\n", "sim_drag 0.03"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SimulatorTest, HelpListsTheWorldSettings) {
  const SimRun run = runScript("sim_help all\n");
  // The leading newline and indent tie each usage to the start of its own line, so a mention
  // inside another setting's text does not count.
  for (const char* line :
       {"\n  sim_world [room|arena|open]\n", "\n  sim_gravity [G]  ", "\n  sim_restitution [E]  ",
        "\n  sim_friction [F]  ", "\n  sim_drag [D]  ", "\n  sim_max_speed [S]  ",
        "\n  sim_ball_radius [R]  "}) {
    EXPECT_NE(run.out.find(line), std::string::npos) << line << "\n" << run.out;
  }
}

TEST_F(SimulatorTest, TheLoadRecordHoldsTheWorldsSettings) {
  runScript("", {"--trace", path("t.jsonl")});
  const std::string trace = read("t.jsonl");
  // The load record is the trace's first line. Without a newline, find gives npos and substr takes
  // the whole text.
  const std::optional<JsonValue> load = JsonReader::parse(trace.substr(0, trace.find('\n')));
  ASSERT_TRUE(load) << trace;
  EXPECT_EQ(load->find("world")->string(), "arena");
  EXPECT_EQ(load->find("gravity")->number(), 650);
  // 0.6, 0.35 and 0.03 have no exact binary form, so they are compared as floats, to within a few
  // units in the last place. 650, 6000 and 91.25 are exact and compared as such.
  EXPECT_FLOAT_EQ(load->find("restitution")->number(), 0.6);
  EXPECT_FLOAT_EQ(load->find("friction")->number(), 0.35);
  EXPECT_FLOAT_EQ(load->find("drag")->number(), 0.03);
  EXPECT_EQ(load->find("maxSpeed")->number(), 6000);
  EXPECT_EQ(load->find("ballRadius")->number(), 91.25);
}

TEST_F(SimulatorTest, ThePictureSaysWhichWorld) {
  runScript("sim_world open\nsim_drag 0.5\nsim_svg " + path("p.svg") + "\n");
  // Two settings are changed and the rest left at their defaults, so one string checks the values,
  // their order and their units.
  EXPECT_NE(read("p.svg").find("world open, gravity 650 units/s^2, restitution 0.6, friction "
                               "0.35, drag 0.5/s, max speed 6000 units/s, ball radius 91.25 units"),
            std::string::npos);
}

/// A session with the plug-in loaded that has run `lines`.
class Session {
 public:
  // A constructor cannot use ASSERT_TRUE, which returns from its function, so the result of
  // loading is kept for the test to assert.
  explicit Session(std::initializer_list<const char*> lines) {
    loaded = simulator.load(pluginPath());
    for (const char* line : lines) simulator.runLine(line, 1);
  }
  // Needs at least one ball in the world. It gives a reference, not a copy, so a test can hold it
  // and read the ball again after later ticks.
  const testhost::Body& ball() { return simulator.host().world().balls.front(); }

  // Must stay declared before the simulator, whose initialiser takes it: members are built in the
  // order of declaration.
  std::ostringstream log;
  tolvek_sim::Simulator simulator{log};
  bool loaded = false;
};

TEST(WorldSettings, ReachTheBall) {
  // Thrown at the +X wall from 2000 units away at 4000 units a second.
  const char* throwBall = "sim_ball 2000 0 500 4000 0 0";
  Session arena({"sim_gravity 0", "sim_ball_radius 50", throwBall, "sim_tick 120"});
  ASSERT_TRUE(arena.loaded) << arena.log.str();
  // The 120 ticks are one second. With a radius of 50 the wall stops the centre at 4046, 2046
  // units away, which takes about half of it, so the ball is already on its way back.
  EXPECT_LT(arena.ball().velocity.x, 0);
  EXPECT_LT(arena.ball().location.x, 4096 - 50);
  Session open({"sim_world open", "sim_gravity 0", throwBall, "sim_tick 120"});
  EXPECT_GT(open.ball().velocity.x, 0);
  // At 4000 less 3 % drag, a second carries the ball some 3940 units, to about 5940, well past
  // where the arena's wall would stand.
  EXPECT_GT(open.ball().location.x, 5000);
  // The game cuts the speed after the move, the room before it.
  Session still({"sim_gravity 0", "sim_drag 0", "sim_max_speed 3000", throwBall, "sim_tick"});
  EXPECT_EQ(still.ball().velocity.x, 3000);
  // One tick at the uncut 4000 moves it 33.33 units, and only then is the speed 3000. In the room
  // below, 3000 / 120 = 25 gives exactly 2025.
  EXPECT_FLOAT_EQ(still.ball().location.x, 2000 + 4000.0f / 120);
  Session room({"sim_world room", "sim_gravity 0", "sim_drag 0", "sim_max_speed 3000", throwBall,
                "sim_tick"});
  EXPECT_EQ(room.ball().location.x, 2025);
  // The game's ball rests 91.25 + 1.9 above the floor, the room's 92.75.
  Session dead({"sim_restitution 0", "sim_ball 0 0 500 0 0 -5000", "sim_tick 12"});
  // The drop of 406.85 units at nearly 42 a tick lands in the tenth tick, so twelve leave it time
  // to lie still. With no restitution nothing of the 5000 may come back.
  EXPECT_FLOAT_EQ(dead.ball().location.z, 93.15f);
  EXPECT_EQ(dead.ball().velocity.z, 0);
  Session deadInRoom(
      {"sim_world room", "sim_restitution 0", "sim_ball 0 0 500 0 0 -5000", "sim_tick 12"});
  EXPECT_EQ(deadInRoom.ball().location.z, 92.75f);
}

TEST(WorldSettings, SimBallsSpinGripsTheArenasFloorAndNotTheRooms) {
  // Spinning about +Y on the floor, the ball's bottom slips towards -X: the floor's grip
  // drives it towards +X. The room has no friction and keeps no spin.
  const char* spinning = "sim_ball 0 0 93.15 0 0 0 0 6 0";
  Session arena({spinning, "sim_tick 60"});
  ASSERT_TRUE(arena.loaded) << arena.log.str();
  // Half a second of steady grip at friction 0.35 under gravity 650 would add about 114 units a
  // second, so 10 asks only for a clear push.
  EXPECT_GT(arena.ball().velocity.x, 10);
  EXPECT_GT(arena.ball().location.x, 1);
  EXPECT_FLOAT_EQ(arena.ball().velocity.y, 0);
  Session room({"sim_world room", "sim_ball 0 0 92.75 0 0 0 0 6 0", "sim_tick 60"});
  // Exact zeros: without friction nothing can turn the spin into movement along the floor.
  EXPECT_EQ(room.ball().velocity.x, 0);
  EXPECT_EQ(room.ball().location.x, 0);
}

TEST(WorldSettings, AreTheConsolesOwnUnsavedSettingsWhoseChangeSetsThePhysics) {
  Session session({"sim_gravity 1e2", "sim_world open"});
  ASSERT_TRUE(session.loaded) << session.log.str();
  const testhost::Console& console = session.simulator.host().console();
  const testhost::Setting* gravity = console.findSetting("sim_gravity");
  ASSERT_NE(gravity, nullptr);
  EXPECT_TRUE(gravity->host);
  EXPECT_FALSE(gravity->save);
  // The console holds the number in its own form, "100", not the "1e2" that was typed.
  EXPECT_EQ(gravity->value, "100");
  EXPECT_EQ(gravity->defaultValue, "650");
  EXPECT_EQ(gravity->min, -100000);
  EXPECT_EQ(gravity->max, 100000);
  EXPECT_EQ(session.simulator.stepper().physics().gravity, 100);
  EXPECT_EQ(session.simulator.stepper().physics().shape, tolvek_sim::WorldShape::Open);
  // Set on the console, as a page's control or a settings file does, the field follows.
  session.simulator.host().console().set("sim_drag", "2.5");
  // The value was set without running a line, so this shows that the change itself reaches the
  // physics. 2.5 is exact as a float.
  EXPECT_EQ(session.simulator.stepper().physics().drag, 2.5f);
  // The room takes the line's words only, and a word it refuses leaves it as it was.
  EXPECT_FALSE(session.simulator.host().console().set("sim_world", "bogus"));
  EXPECT_EQ(console.findSetting("sim_world")->value, "open");
  EXPECT_EQ(session.simulator.stepper().physics().shape, tolvek_sim::WorldShape::Open);
  // The plug-in's unload forgets its own settings and keeps the simulator's.
  session.simulator.host().unload();
  EXPECT_EQ(console.findSetting("tolvek_x_size"), nullptr);
  // Looked up again after the unload, so the test does not lean on the earlier pointer still being
  // valid.
  ASSERT_NE(console.findSetting("sim_gravity"), nullptr);
  EXPECT_EQ(console.findSetting("sim_gravity")->value, "100");
}

TEST_F(SimulatorTest, HelpTellsOfAWorldSettingAndASettingsFileNeverHoldsOne) {
  write("s.cfg", "tolvek_x_size 900\n");
  const SimRun run =
      runScript("sim_gravity 300\ntolvek_x_size 1200\nhelp sim_gravity\nhelp downwards\n",
                {"--settings", path("s.cfg")});
  // The exact name gives the full entry with the value set by the script. "downwards" names
  // nothing, so help searches the descriptions and finds this one setting.
  EXPECT_NE(run.out.find("sim_gravity [G], a setting of the simulator: gravity, downwards\n  value "
                         "300, default 650, -100000 to 100000 units/s^2, not saved\n"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("1 name mentions it:\n  sim_gravity [G]"), std::string::npos) << run.out;
  // The whole file is compared: the plug-in's changed size is saved, and the changed gravity
  // leaves no line.
  EXPECT_EQ(read("s.cfg"), "tolvek_x_size \"1200\"\n");
}

/// The ball's mechanical energy per unit mass, with gravity 650.
double energy(const testhost::Body& ball) {
  // Widened to double before multiplying, so that float rounding does not blur a small gain. The
  // 650 is fixed here and holds only while a test leaves sim_gravity at its default.
  const Vector& v = ball.velocity;
  return 650.0 * ball.location.z + (double{v.x} * v.x + double{v.y} * v.y + double{v.z} * v.z) / 2;
}

TEST(RestingBall, ABallLeftOnAStandingBoxGainsNoEnergyAndComesToRest) {
  // No frames: the ball and the box alone.
  Session session({"sim_fps 0", "tolvek_place", "sim_ball 100 200 1100 0 0 0"});
  ASSERT_TRUE(session.loaded) << session.log.str();
  const testhost::Body& ball = session.ball();
  // At rest at a height of 1100 this is 650 × 1100 = 715000.
  const double start = energy(ball);
  double most = start;
  // 100,000 ticks are nearly 14 minutes of play, sampled every tenth tick, long enough for a small
  // gain at each contact to add up.
  for (int i = 0; i < 100'000; i += 10) {
    session.simulator.runLine("sim_tick 10", 1);
    most = std::max(most, energy(ball));
  }
  // No tolerance is needed: the maximum begins at the start's own energy, so a ball that gains
  // nothing compares equal.
  EXPECT_LE(most, start) << "the highest energy is " << most / start << " times the start's";
  EXPECT_EQ(ball.velocity.x, 0);
  EXPECT_EQ(ball.velocity.y, 0);
  EXPECT_EQ(ball.velocity.z, 0);
  // A straight drop must leave x and y untouched to the last bit, so contact with the box may not
  // nudge the ball sideways.
  EXPECT_EQ(ball.location.x, 100);
  EXPECT_EQ(ball.location.y, 200);
  // If a set-up line were refused, the checks above could still hold, so the error count shows
  // that the lines were accepted.
  EXPECT_EQ(session.simulator.errors(), 0) << session.log.str();
}

}  // namespace
}  // namespace tolvek::test
