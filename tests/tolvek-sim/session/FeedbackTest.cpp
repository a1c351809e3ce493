// The line of news after each line that changed the box, seen from the host's side.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "SimulatorFixture.h"

namespace tolvek::test {
namespace {

// One script and what its log must and must not say. The name also becomes the test's name, so it
// has to be unique within its suite and made of letters and digits.
struct NewsCase {
  const char* name;
  std::string script;
  std::vector<std::string> lines;  ///< lines the log holds
  std::string absent;              ///< a text the log must not hold, or empty
  friend void PrintTo(const NewsCase& c, std::ostream* os) { *os << c.name; }
};

// SimulatorTest is a test fixture already, so only the parameter interface is added; deriving from
// TestWithParam as well would bring in a second ::testing::Test base.
class News : public SimulatorTest, public ::testing::WithParamInterface<NewsCase> {};

TEST_P(News, Told) {
  const NewsCase& c = GetParam();
  const SimRun run = runScript(c.script);
  // Holds for the "changed nothing" cases too: a command without effect is news, not an error that
  // fails the run.
  EXPECT_EQ(run.status, 0) << run.out;
  for (const std::string& line : c.lines) {
    // The added line end pins where the line stops, so "the box is on" is not satisfied by "the
    // box is on already" or "the box is on, placed at the car". The start is left open, so an
    // expected line may omit what the log puts before it.
    EXPECT_NE(run.out.find(line + "\n"), std::string::npos) << line << " in\n" << run.out;
  }
  // An empty text would be found at position 0 in any log, so it has to be skipped here.
  if (!c.absent.empty()) {
    EXPECT_EQ(run.out.find(c.absent), std::string::npos) << run.out;
  }
}

// A box of three different sizes at a car off the origin, so that the axes tell apart.
const std::string kShaped =
    "tolvek_x_size 1200\ntolvek_y_size 600\ntolvek_z_size 800\nsim_car 100 200 17\n";

// Answers given by the command itself, with no tick run. The car matters only until the box has a
// place: after that tolvek_activate works without one and leaves the box where it was, which shows
// in an answer that names no position.
INSTANTIATE_TEST_SUITE_P(
    Commands, News,
    ::testing::Values(NewsCase{"PlaceAtTheCar",
                               kShaped + "tolvek_place\n",
                               {"tolvek_place: the box is on, placed at the car (100, 200, 17)"},
                               ""},
                      NewsCase{"PlaceWithoutACar",
                               "sim_car none\ntolvek_place\n",
                               {"tolvek_place changed nothing: there is no car"},
                               ""},
                      NewsCase{"PlaceAgain",
                               "tolvek_place\nsim_car 500 -500 17\ntolvek_place\n",
                               {"tolvek_place: the box is placed anew at the car (500, -500, 17)"},
                               ""},
                      NewsCase{"ActivatePlacesTheFirstTime",
                               "tolvek_activate\n",
                               {"tolvek_activate: the box is on, placed at the car (0, 0, 17)"},
                               ""},
                      NewsCase{"ActivateWithoutACarBeforeAnyPlacement",
                               "sim_car none\ntolvek_activate\n",
                               {"tolvek_activate changed nothing: there is no car"},
                               ""},
                      NewsCase{"ActivateWithoutACarOnceItWasPlaced",
                               "tolvek_place\ntolvek_deactivate\nsim_car none\ntolvek_activate\n",
                               {"tolvek_activate: the box is on"},
                               ""},
                      NewsCase{
                          "ActivateOnceItWasPlacedLeavesItWhereItWas",
                          "tolvek_place\ntolvek_deactivate\nsim_car 300 0 17\ntolvek_activate\n",
                          {"tolvek_activate: the box is on"},
                          ""},
                      NewsCase{"ActivateWhileOn",
                               "tolvek_place\ntolvek_activate\n",
                               {"tolvek_activate changed nothing: the box is on already"},
                               ""},
                      NewsCase{"Deactivate",
                               "tolvek_place\ntolvek_deactivate\n",
                               {"tolvek_deactivate: the box is off"},
                               ""},
                      NewsCase{"DeactivateWhileOff",
                               "tolvek_deactivate\n",
                               {"tolvek_deactivate: the box was off already"},
                               ""}),
    [](const auto& info) { return std::string(info.param.name); });

// News that waits for a frame, since only then is it known where the box is drawn. With sizes
// 1200, 600 and 800 at the car (100, 200, 17), x runs from 100 - 600 to 100 + 600, y from 200 -
// 300 to 200 + 300, and z upward from 17 to 817, so the centre is at 417; moving it by -50 gives
// 367. Ticks count from 0, so a setting changed after one sim_tick is told at tick 1, and a box
// that stays put gets no further line.
INSTANTIATE_TEST_SUITE_P(
    Frames, News,
    ::testing::Values(
        NewsCase{
            "PlaceIsToldAtTheNextFrame",
            kShaped + "tolvek_place\nsim_tick 3\n",
            {"tick 0 (0.00 s): the box is drawn from (-500, -100, 17) to (700, 500, 817), centre "
             "(100, 200, 417)"},
            "tick 1 (0.01 s): the box"},
        NewsCase{
            "ASettingThatMovesTheBox",
            kShaped + "tolvek_place\nsim_tick\ntolvek_move_center z -50\nsim_tick\n",
            {"tick 1 (0.01 s): the box is drawn from (-500, -100, -33) to (700, 500, 767), centre "
             "(100, 200, 367)"},
            ""},
        NewsCase{"ASettingThatLeavesTheBoxWhereItIs",
                 "tolvek_place\nsim_tick\ntolvek_bouncyness 0.5\nsim_tick\n",
                 {},
                 "tick 1 (0.01 s): the box"},
        NewsCase{"FreePlayEndingSwitchesItOff",
                 "tolvek_place\nsim_freeplay 0\nsim_tick 2\n",
                 {"tick 0 (0.00 s): the box is off, as free play is off"},
                 "the box is drawn"}),
    [](const auto& info) { return std::string(info.param.name); });

// sim_print joins facts of different ages. In the second case two ticks run, 0 and 1: the ball
// starts inside the box, 50 below its top at 1017, and is bounced at tick 0, while the last
// drawing is from tick 1. In the third the box is off during tick 1, so the drawing told is still
// that of tick 0.
INSTANTIATE_TEST_SUITE_P(
    Print, News,
    ::testing::Values(
        NewsCase{
            "BeforeAnyFrame", "sim_print\n", {"box off, never drawn, standing; no bounce yet"}, ""},
        NewsCase{
            "AfterABounce",
            "tolvek_moving 1\ntolvek_place\nsim_ball 100 200 967 0 0 -1000\nsim_tick 2\n"
            "sim_print\n",
            {"box on, drawn at tick 1 (0.01 s) from (-500, -500, 17) to (500, 500, 1017), centre "
             "(0, 0, 517), moving; last bounce at tick 0 (0.00 s): (0, 0, -1000) -> (0, 0, 1000)"},
            ""},
        NewsCase{
            "OffKeepsWhereItWasLastDrawn",
            "tolvek_place\nsim_tick\ntolvek_deactivate\nsim_tick\nsim_print\n",
            {"box off, last drawn at tick 0 (0.00 s) from (-500, -500, 17) to (500, 500, 1017), "
             "centre (0, 0, 517), standing; no bounce yet"},
            ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SimulatorTest, QuietKeepsOnlyErrorsAndTheSummary) {
  const SimRun run = runScript(
      "sim_echo hello\ntolvek_place\nsim_ball 100 200 967 0 0 -1000\nsim_tick 2\nfoo\n"
      "tolvek_x_size\nsim_print\nhelp\n",
      {"--quiet"});
  EXPECT_EQ(run.out,
            "<stdin>:5: error: there is no setting or command named \"foo\"; help lists them all\n"
            "summary: 2 ticks (0.02 s), 2 frames, 1 bounce, 1 error\n");
}

}  // namespace
}  // namespace tolvek::test
