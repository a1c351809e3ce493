// source FILE: a script's lines run in the session, which goes on after them.
#include <gtest/gtest.h>

#include <string>

#include "SimulatorFixture.h"

namespace tolvek::test {
namespace {

TEST_F(SimulatorTest, SourcedLinesRunInTheSessionWhichGoesOn) {
  write("box.txt", "tolvek_x_size 600\nsim_tick 2\nno_such_thing\n");
  const SimRun run = runScript("source " + path("box.txt") + "\ntolvek_x_size\nsim_tick\n");
  EXPECT_EQ(run.status, 1) << run.out;
  // Its errors name the file and its line; the session holds what it set and ran.
  EXPECT_NE(run.out.find(path("box.txt") + ":3: error: there is no setting or command named "
                                           "\"no_such_thing\""),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("tolvek_x_size \"600\"\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("summary: 3 ticks (0.03 s), 3 frames, 0 bounces, 1 error"),
            std::string::npos)
      << run.out;
}

TEST_F(SimulatorTest, SourceRefusesWhatItCannotRun) {
  write("self.txt", "sim_tick\nsource " + path("self.txt") + "\n");
  const SimRun run = runScript("source " + path("missing.txt") + "\nsource " + folder.string() +
                               "\nsource " + path("self.txt") + "\n");
  EXPECT_NE(run.out.find("<stdin>:1: error: source: cannot read \"" + path("missing.txt") +
                         "\": there is no such file"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("<stdin>:2: error: source: cannot read \"" + folder.string() +
                         "\": it is a folder"),
            std::string::npos)
      << run.out;
  // A file that sources itself runs 16 deep, then stops.
  EXPECT_NE(run.out.find("error: source: files source each other more than 16 deep"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("summary: 16 ticks (0.13 s),"), std::string::npos) << run.out;
}

// A script's file may source itself, as a typed line may: the files it names are checked
// before it runs as files it reads, never as outputs.
TEST_F(SimulatorTest, AScriptFileThatSourcesItselfRuns) {
  write("self.txt", "sim_tick\nsource " + path("self.txt") + "\n");
  const SimRun run = runSim({path("self.txt")});
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_NE(run.out.find("error: source: files source each other more than 16 deep"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("summary: 17 ticks (0.14 s),"), std::string::npos) << run.out;
}

TEST_F(SimulatorTest, ExitInASourcedFileEndsTheSession) {
  write("end.txt", "exit\nsim_tick\n");
  const SimRun run = runScript("source " + path("end.txt") + "\nsim_tick\n");
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("summary: 0 ticks (0.00 s),"), std::string::npos) << run.out;
}

}  // namespace
}  // namespace tolvek::test
