// The check of a library file's first bytes tells a person what the file is when it is no
// library for this host, on either platform's format; the host refuses with its words.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "PluginFixture.h"
#include "SimulatorFixture.h"
#include "testhost/loader/LibraryFile.h"

namespace tolvek::test {
namespace {

/// The start of a library file, with little-endian numbers written in place.
struct Start {
  std::string bytes;
  std::uint64_t fileSize;  ///< the file's whole length, which may be more than `bytes`

  void set(std::size_t at, std::size_t width, std::uint64_t value) {
    for (std::size_t i = 0; i < width; ++i, value >>= 8)
      bytes.at(at + i) = static_cast<char>(value);
  }
};

#if defined(__aarch64__)
constexpr std::uint64_t kElfMachine = 183;
#else
constexpr std::uint64_t kElfMachine = 62;
#endif

/// The ELF header and program header table of a library of 0x3000 bytes: a load segment
/// over the first 0x2000 of them, and a dynamic segment.
Start elfLibrary() {
  Start start{std::string(0x200, '\0'), 0x3000};
  start.bytes.replace(0, 4,
                      "\x7f"
                      "ELF");
  start.set(4, 1, 2);             // 64-bit
  start.set(5, 1, 1);             // little-endian
  start.set(6, 1, 1);             // version
  start.set(16, 2, 3);            // shared object
  start.set(18, 2, kElfMachine);  // this processor
  start.set(32, 8, 64);           // program headers right after the header
  start.set(52, 2, 64);           // header size
  start.set(54, 2, 56);           // program header size
  start.set(56, 2, 2);            // two of them
  start.set(64, 4, 1);            // a load segment
  start.set(64 + 32, 8, 0x2000);  // of 0x2000 bytes of the file
  start.set(64 + 40, 8, 0x2000);  // and as many in memory
  start.set(120, 4, 2);           // the dynamic segment
  start.set(120 + 8, 8, 0x2800);
  start.set(120 + 32, 8, 0x100);
  return start;
}

/// The headers of a 64-bit DLL of 0x600 bytes, whose one section holds the last 0x200.
Start peLibrary() {
  Start start{std::string(0x400, '\0'), 0x600};
  start.bytes.replace(0, 2, "MZ");
  start.set(0x3c, 4, 0x80);  // the PE header's offset
  start.bytes.replace(0x80, 4, std::string("PE\0\0", 4));
  start.set(0x84, 2, 0x8664);  // x86-64
  start.set(0x86, 2, 1);       // one section
  start.set(0x94, 2, 240);     // the optional header's size
  start.set(0x96, 2, 0x2022);  // a DLL
  start.set(0x98, 2, 0x20b);   // PE32+
  const std::size_t section = 0x98 + 240;
  start.bytes.replace(section, 5, ".text");
  start.set(section + 16, 4, 0x200);  // raw data's size
  start.set(section + 20, 4, 0x400);  // and offset
  return start;
}

/// A start damaged, and what its check says.
struct StartCase {
  const char* name;
  std::function<Start()> start;
  std::function<void(Start&)> damage;
  const char* reason;  ///< null: the check lets it through
  friend void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }
};

const auto cutTo = [](std::uint64_t size) {
  return [size](Start& start) {
    start.fileSize = size;
    if (start.bytes.size() > size) start.bytes.resize(size);
  };
};
const auto setTo = [](std::size_t at, std::size_t width, std::uint64_t value) {
  return [=](Start& start) { start.set(at, width, value); };
};
const auto nothing = [](Start&) {};

class ElfStart : public ::testing::TestWithParam<StartCase> {};
class PeStart : public ::testing::TestWithParam<StartCase> {};

/// Checks that `check` says of the case's start, damaged, what the case expects.
void expectReason(const StartCase& c,
                  std::optional<std::string> (*check)(std::string_view, std::uint64_t)) {
  Start start = c.start();
  c.damage(start);
  const std::optional<std::string> problem = check(start.bytes, start.fileSize);
  if (c.reason == nullptr) {
    EXPECT_EQ(problem, std::nullopt);
  } else {
    EXPECT_EQ(problem, c.reason);
  }
}

TEST_P(ElfStart, SaysWhatTheFileIs) { expectReason(GetParam(), testhost::elfStartProblem); }

TEST_P(PeStart, SaysWhatTheFileIs) { expectReason(GetParam(), testhost::peStartProblem); }

INSTANTIATE_TEST_SUITE_P(
    Cases, ElfStart,
    ::testing::Values(
        StartCase{"Sound", elfLibrary, nothing, nullptr},
        // What the loader reads past the headers is for it to judge, not the check.
        StartCase{"DynamicSegmentPastTheEnd", elfLibrary, setTo(120 + 8, 8, 0x10000), nullptr},
        StartCase{"Empty", elfLibrary, cutTo(0), "the file is empty"},
        StartCase{"CutInTheHeader", elfLibrary, cutTo(20),
                  "the file is cut short: the ELF header ends at byte 64, but the file has 20 "
                  "bytes"},
        StartCase{"CutInTheProgramHeaders", elfLibrary, cutTo(100),
                  "the file is cut short: the program header table ends at byte 176, but the "
                  "file has 100 bytes"},
        // The loader reads no more of the file than a segment's memory holds.
        StartCase{"FileSizeAboveMemorySize", elfLibrary, setTo(64 + 32, 8, 0x8000), nullptr},
        StartCase{"CutInASegment", elfLibrary, cutTo(0x1000),
                  "the file is cut short: segment 0 ends at byte 8192, but the file has 4096 "
                  "bytes"},
        StartCase{"SegmentFarPastTheEnd", elfLibrary,
                  [](Start& start) {
                    start.set(64 + 32, 8, std::uint64_t{1} << 41);
                    start.set(64 + 40, 8, std::uint64_t{1} << 41);
                  },
                  "segment 0's size reaches past the end of the file"},
        StartCase{"SegmentOffsetPastTheEnd", elfLibrary, setTo(64 + 8, 8, 0x5000),
                  "segment 0's offset points outside the file"},
        StartCase{"ProgramHeadersPastTheEnd", elfLibrary, setTo(32, 8, 0x7000),
                  "the program header table's offset points outside the file"},
        StartCase{"NotElf", elfLibrary, setTo(1, 1, 'X'),
                  "it is no ELF library: it does not start as one"},
        StartCase{"WindowsFile", peLibrary, nothing, "it is a Windows file, not a Linux library"},
        StartCase{"ThirtyTwoBit", elfLibrary, setTo(4, 1, 1),
                  "it is a 32-bit library; this host loads 64-bit ones"},
        StartCase{"UnknownClass", elfLibrary, setTo(4, 1, 0xff), "its ELF class (255) is unknown"},
        StartCase{"BigEndian", elfLibrary, setTo(5, 1, 2),
                  "it is a big-endian library; this host loads little-endian ones"},
        StartCase{"Program", elfLibrary, setTo(16, 2, 2), "it is a program, not a library"},
        StartCase{"Relocatable", elfLibrary, setTo(16, 2, 1),
                  "it is an ELF file but no shared library (type 1)"},
        StartCase{"OtherProcessor", elfLibrary, setTo(18, 2, 40),
                  "it is built for another processor (ELF machine 40)"}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Cases, PeStart,
    ::testing::Values(
        StartCase{"Sound", peLibrary, nothing, nullptr},
        StartCase{"Empty", peLibrary, cutTo(0), "the file is empty"},
        StartCase{"CutInTheDosHeader", peLibrary, cutTo(20),
                  "the file is cut short: the DOS header ends at byte 64, but the file has 20 "
                  "bytes"},
        StartCase{"CutInTheSectionTable", peLibrary, cutTo(0x190),
                  "the file is cut short: the section table ends at byte 432, but the file has "
                  "400 bytes"},
        StartCase{"CutInASection", peLibrary, cutTo(0x500),
                  "the file is cut short: section 0 ends at byte 1536, but the file has 1280 "
                  "bytes"},
        StartCase{"PeHeaderPastTheEnd", peLibrary, setTo(0x3c, 4, 0xfffffff0),
                  "the PE header's offset points outside the file"},
        StartCase{"NotWindows", peLibrary, setTo(0, 1, 'X'),
                  "it is no Windows library: it does not start as one"},
        StartCase{"LinuxFile", elfLibrary, nothing,
                  "it is a Linux file (ELF), not a Windows library"},
        StartCase{"NoPeHeader", peLibrary, setTo(0x80, 1, 'X'),
                  "it is no Windows library: it has no PE header"},
        StartCase{"OtherProcessor", peLibrary, setTo(0x84, 2, 0x14c),
                  "it is built for another processor (PE machine 332)"},
        StartCase{"Program", peLibrary, setTo(0x97, 1, 0),
                  "it is a Windows program, not a library"},
        StartCase{"ThirtyTwoBit", peLibrary, setTo(0x98, 2, 0x10b),
                  "it is a 32-bit library; this host loads 64-bit ones"},
        StartCase{"UnknownOptionalHeader", peLibrary, setTo(0x98, 2, 0x107),
                  "its optional header's kind (263) is unknown"}),
    [](const auto& info) { return std::string(info.param.name); });

/// This platform's check, and the other's.
std::optional<std::string> ownCheck(const std::string& file) {
  const std::string start = file.substr(0, testhost::kLibraryStartBytes);
#if defined(_WIN32)
  return testhost::peStartProblem(start, file.size());
#else
  return testhost::elfStartProblem(start, file.size());
#endif
}

std::string builtPlugin() {
  std::ifstream in(pluginPath(), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(BuiltPlugin, PassesItsPlatformsCheckAndNotTheOthers) {
  const std::string plugin = builtPlugin();
  ASSERT_FALSE(plugin.empty());
  EXPECT_EQ(ownCheck(plugin), std::nullopt);
  const std::string start = plugin.substr(0, testhost::kLibraryStartBytes);
#if defined(_WIN32)
  EXPECT_EQ(testhost::elfStartProblem(start, plugin.size()),
            "it is a Windows file, not a Linux library");
#else
  EXPECT_EQ(testhost::peStartProblem(start, plugin.size()),
            "it is a Linux file (ELF), not a Windows library");
#endif
}

using LibraryRun = SimulatorTest;

TEST_F(LibraryRun, ACutLibraryEndsTheRunWithStatus2AndTheReason) {
  write(testhost::pluginFileName("cut"), builtPlugin().substr(0, 1000));
  const SimRun run = runScript("sim_tick\n", {"--plugin", path("cut")});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("tolvek-sim: cannot load the plug-in \"" + path("cut") +
                         "\": the file is cut short"),
            std::string::npos)
      << run.err;
}

}  // namespace
}  // namespace tolvek::test
