// The built-in demo is examples/demo.txt, and docs/demo.svg and docs/arena.svg are the
// pictures the demo and examples/arena.txt draw.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "SimulatorFixture.h"
#include "tolvek-sim/app/Demo.h"

namespace tolvek::test {
namespace {

// Holds the example script and the drawings in the source tree to what the program makes now, byte
// for byte. The files are read in binary from below TOLVEK_SOURCE_DIR, so no conversion of line
// ends can hide a difference. Each drawing is made afresh in the test's folder.
std::string sourceFile(const std::string& name) {
  std::ifstream in(std::filesystem::path(TOLVEK_SOURCE_DIR) / name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(Demo, IsTheExampleFile) {
  EXPECT_EQ(tolvek_sim::kDemoScript, sourceFile("examples/demo.txt"));
}

TEST_F(SimulatorTest, DemoSaysWhatTheSceneIsFirst) {
  const SimRun run = runSim({"--demo", "--svg", path("demo.svg")});
  EXPECT_TRUE(run.out.starts_with("The demo: a 1000-unit box at the car swings along X"))
      << run.out;
}

TEST_F(SimulatorTest, DocsShowWhatTheDemoDraws) {
  ASSERT_EQ(runSim({"--demo", "--svg", path("demo.svg")}).status, 0);
  // Compared inside EXPECT_TRUE, so that a difference prints the hint below and not both pictures
  // in full.
  EXPECT_TRUE(read("demo.svg") == sourceFile("docs/demo.svg"))
      << "docs/demo.svg is not what the demo draws: make docs draws it anew";
}

TEST_F(SimulatorTest, DocsShowWhatTheArenaExampleDraws) {
  const std::string script =
      (std::filesystem::path(TOLVEK_SOURCE_DIR) / "examples/arena.txt").string();
  // A run that fails ends the test here, before a missing or half-made picture is compared.
  ASSERT_EQ(runSim({"--svg", path("arena.svg"), script}).status, 0);
  EXPECT_TRUE(read("arena.svg") == sourceFile("docs/arena.svg"))
      << "docs/arena.svg is not what examples/arena.txt draws: make docs draws it anew";
}

}  // namespace
}  // namespace tolvek::test
