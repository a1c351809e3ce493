// A file written where it stands that fails partway, at each step of the write, keeps every
// byte it held: the file layer's seam makes one write, cut or flush fail as a disk would.
#include "tolvek-sim/platform/InPlaceFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "SimulatorFixture.h"

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

namespace tolvek::test {
namespace {

#if !defined(_WIN32)

using tolvek_sim::failInPlaceStep;
using tolvek_sim::InPlaceStep;

const std::string kOld = "# the user's\ntolvek_x_size \"1500\"\n";
// Each differs from kOld from its first byte on, so that any byte written over shows.
const std::string kLonger = "tolvek_y_size \"1600\"\ntolvek_z_size \"700\"\n" + kOld;
const std::string kShorter = "tolvek_x_size 9\n";

/// A write where the file stands, and the step of it that fails.
struct FaultCase {
  const char* name;
  std::string text;  ///< written over kOld
  InPlaceStep step;
  int count;  ///< the call of the step that fails: 1 the first
  friend void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }
};

class FailingPartway : public SimulatorTest, public ::testing::WithParamInterface<FaultCase> {
 protected:
  ~FailingPartway() override { failInPlaceStep(GetParam().step, 0); }
};

TEST_P(FailingPartway, LeavesTheFileByteForByteAsItWas) {
  const FaultCase& c = GetParam();
  write("s.cfg", kOld);
  struct stat before {};
  ASSERT_EQ(::stat(path("s.cfg").c_str(), &before), 0);
  failInPlaceStep(c.step, c.count);
  const tolvek_sim::Expected<> failed = tolvek_sim::writeInPlace(folder / "s.cfg", c.text);
  failInPlaceStep(c.step, 0);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.reason(), "Input/output error");
  EXPECT_EQ(read("s.cfg"), kOld);
  struct stat after {};
  ASSERT_EQ(::stat(path("s.cfg").c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  // Without the fault the same write goes through.
  const tolvek_sim::Expected<> written = tolvek_sim::writeInPlace(folder / "s.cfg", c.text);
  EXPECT_TRUE(written) << written.reason();
  EXPECT_EQ(read("s.cfg"), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, FailingPartway,
    ::testing::Values(
        // Longer: the part past the old end is written first, then the old bytes over.
        FaultCase{"LongerWhileWritingPastTheOldEnd", kLonger, InPlaceStep::Write, 1},
        FaultCase{"LongerWhileWritingOverTheOldBytes", kLonger, InPlaceStep::Write, 2},
        FaultCase{"LongerAtTheFlush", kLonger, InPlaceStep::Flush, 1},
        // Shorter: the old bytes written over, then the cut.
        FaultCase{"ShorterWhileWritingOverTheOldBytes", kShorter, InPlaceStep::Write, 1},
        FaultCase{"ShorterAtTheCut", kShorter, InPlaceStep::Cut, 1},
        FaultCase{"ShorterAtTheFlush", kShorter, InPlaceStep::Flush, 1}),
    [](const auto& info) { return std::string(info.param.name); });

using InPlaceSave = SimulatorTest;

TEST_F(InPlaceSave, ASettingsFileWithAnotherNameKeepsItsBytesWhenTheSaveFailsPartway) {
  write("s.cfg", kOld);
  std::error_code status;
  std::filesystem::create_hard_link(folder / "s.cfg", folder / "link.cfg", status);
  if (status) GTEST_SKIP() << "no hard links here: " << status.message();
  // The text grows: its part past the old end goes, then half of what goes over the old bytes.
  failInPlaceStep(InPlaceStep::Write, 2);
  const SimRun run =
      runScript("tolvek_x_size 120\ntolvek_y_size 1200\n", {"--settings", path("s.cfg")});
  failInPlaceStep(InPlaceStep::Write, 0);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find("error: the settings are not saved to \"" + path("s.cfg") +
                         "\": Input/output error; lost: tolvek_x_size \"120\", tolvek_y_size "
                         "\"1200\"\n"),
            std::string::npos)
      << run.out;
  EXPECT_EQ(read("s.cfg"), kOld);
  EXPECT_TRUE(std::filesystem::equivalent(folder / "s.cfg", folder / "link.cfg"));
}

#endif

}  // namespace
}  // namespace tolvek::test
