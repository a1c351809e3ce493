#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "PluginFixture.h"
#include "SimulatorFixture.h"
#include "testhost/LibraryImage.h"

namespace tolvek::test {
namespace {

std::string builtPlugin() {
  std::ifstream in(pluginPath(), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

/// The bytes of `file` as the checks read them.
testhost::FileBytes bytesOf(const std::string& file) {
  return {file.size(), [&file](std::uint64_t offset, std::size_t count, unsigned char* out) {
            std::copy_n(file.data() + offset, count, out);
            return true;
          }};
}

/// This platform's check.
std::optional<std::string> problemOf(const std::string& file) {
#if defined(_WIN32)
  return testhost::peLibraryProblem(bytesOf(file));
#else
  return testhost::elfLibraryProblem(bytesOf(file));
#endif
}

/// The plug-in's bytes cut or changed, and what the refusal says.
struct DamageCase {
  const char* name;
  std::size_t keep;  ///< how many bytes are kept; all of them for kAll
  /// A byte changed, counted from the PE signature on Windows; kNoPatch for none.
  std::size_t patchAt;
  unsigned char patch;  ///< what the changed byte becomes
  const char* reason;   ///< what the refusal says
  friend void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }
};

constexpr std::size_t kAll = SIZE_MAX;
constexpr std::size_t kNoPatch = SIZE_MAX;

class DamagedLibrary : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedLibrary, IsRefusedBeforeTheLoaderSeesIt) {
  const DamageCase& c = GetParam();
  std::string file = builtPlugin();
  ASSERT_FALSE(file.empty());
  ASSERT_EQ(problemOf(file), std::nullopt) << "the built plug-in passes";
#if defined(_WIN32)
  const auto byte = [&](std::size_t at) {
    return std::size_t{static_cast<unsigned char>(file[at])};
  };
  const std::size_t header = byte(0x3c) | byte(0x3d) << 8 | byte(0x3e) << 16;
#else
  const std::size_t header = 0;
#endif
  if (c.keep != kAll) file.resize(c.keep);
  if (c.patchAt != kNoPatch) file.at(header + c.patchAt) = static_cast<char>(c.patch);
  const std::optional<std::string> problem = problemOf(file);
  ASSERT_TRUE(problem);
  EXPECT_NE(problem->find(c.reason), std::string::npos) << *problem;

  // Through the host and the system's loader, which would crash on a cut file.
  const std::filesystem::path damaged = std::filesystem::temp_directory_path() /
                                        testhost::pluginFileName(std::string("damaged") + c.name);
  std::ofstream(damaged, std::ios::binary) << file;
  std::vector<std::string> errors;
  testhost::Host host([&](const std::string& message) { errors.push_back(message); });
  EXPECT_FALSE(host.load(damaged));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find(*problem), std::string::npos) << errors[0];
  std::filesystem::remove(damaged);
}

#if defined(_WIN32)
// Offsets from the PE signature: the machine at 4, the characteristics at 22 (the DLL flag is
// bit 13, in the byte at 23), the optional header's magic at 24.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedLibrary,
    ::testing::Values(
        DamageCase{"Empty", 0, kNoPatch, 0, "the file is empty"},
        DamageCase{"CutInTheHeader", 20, kNoPatch, 0, "the file is cut short: the header"},
        DamageCase{"CutInTheHeaders", 1000, kNoPatch, 0, "the file is cut short: the headers"},
        DamageCase{"CutInTheSections", 20000, kNoPatch, 0, "the file is cut short: section"},
        DamageCase{"OtherProcessor", kAll, 4, 0x4c, "built for another processor"},
        DamageCase{"Program", kAll, 23, 0x00, "a Windows program, not a library"},
        DamageCase{"ThirtyTwoBit", kAll, 25, 0x01, "32-bit"},
        DamageCase{"NoPeHeader", kAll, 0, 'X', "no PE header"}),
    [](const auto& info) { return std::string(info.param.name); });
#else
// ELF header bytes: the class at 4, the type at 16, the machine at 18.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedLibrary,
    ::testing::Values(
        DamageCase{"Empty", 0, kNoPatch, 0, "the file is empty"},
        DamageCase{"CutInTheHeader", 20, kNoPatch, 0, "the file is cut short: the header"},
        DamageCase{"CutInTheProgramHeaders", 100, kNoPatch, 0,
                   "the file is cut short: the program header table"},
        DamageCase{"CutAt1000Bytes", 1000, kNoPatch, 0, "the file is cut short: segment"},
        DamageCase{"CutAt5000Bytes", 5000, kNoPatch, 0, "the file is cut short: segment"},
        DamageCase{"CutAt20000Bytes", 20000, kNoPatch, 0, "the file is cut short: segment"},
        DamageCase{"NotElf", kAll, 1, 'X', "it is no ELF library"},
        DamageCase{"ThirtyTwoBit", kAll, 4, 1, "32-bit"},
        DamageCase{"Program", kAll, 16, 2, "no shared library"},
        DamageCase{"OtherProcessor", kAll, 18, 183, "built for another processor"}),
    [](const auto& info) { return std::string(info.param.name); });
#endif

using LibraryRun = SimulatorTest;

TEST_F(LibraryRun, ACutLibraryEndsTheRunWithStatus2AndTheReason) {
  std::string file = builtPlugin();
  file.resize(1000);
  write(testhost::pluginFileName("cut"), file);
  const SimRun run = runScript("sim_tick\n", {"--plugin", path("cut")});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("tolvek-sim: cannot load the plug-in \"" + path("cut") +
                         "\": the file is cut short"),
            std::string::npos)
      << run.err;
}

}  // namespace
}  // namespace tolvek::test
