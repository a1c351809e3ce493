// The built-in demo is examples/demo.txt, and docs/demo.svg is the picture it draws.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "SimulatorFixture.h"
#include "tolvek-sim/app/Demo.h"

namespace tolvek::test {
namespace {

// Holds the built-in demo script and the picture it draws against the copies kept in the source
// tree. The copies are read in binary, so that line ends count in the comparison too.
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
  // EXPECT_TRUE on == instead of EXPECT_EQ keeps a mismatch from printing both pictures whole.
  EXPECT_TRUE(read("demo.svg") == sourceFile("docs/demo.svg"))
      << "docs/demo.svg is not what the demo draws: make docs draws it anew";
}

}  // namespace
}  // namespace tolvek::test
