/*
 * Damages the built plug-in in one chosen way at a time and checks that it is refused for the
 * expected reason. PluginBytes holds the file in memory and finds header fields in it, and each
 * DamageCase pairs a change to those bytes with part of the refusal's text. DamagedLibrary runs a
 * case twice, first on the bytes in memory and then on a file given to the host, and expects the
 * same reason from both. Windows and ELF builds have their own field offsets and their own cases.
 * The last test takes a cut file through the simulator program itself.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "PluginFixture.h"
#include "SimulatorFixture.h"
#include "support/TemporaryFolder.h"
#include "testhost/LibraryImage.h"

namespace tolvek::test {
namespace {

/// The built plug-in's bytes, with little-endian numbers read and written in place.
class PluginBytes {
 public:
  // Binary mode keeps the bytes as they are on disk. A file that cannot be opened leaves bytes
  // empty, which the damage test checks before anything else.
  PluginBytes() {
    std::ifstream in(pluginPath(), std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }

  // Goes from the highest byte down, shifting what it has by eight bits each time: the bytes 34 12
  // read with width 2 give 0x12, then 0x1234. A position past the end makes at() throw.
  std::uint64_t get(std::size_t at, std::size_t width) const {
    std::uint64_t value = 0;
    for (std::size_t i = width; i-- > 0;)
      value = value << 8 | static_cast<unsigned char>(bytes.at(at + i));
    return value;
  }
  // Writes the lowest byte first, so 0x14c with width 2 becomes 4c 01. Bits above the width are
  // dropped, and the bytes around the field stay as they were.
  void set(std::size_t at, std::size_t width, std::uint64_t value) {
    for (std::size_t i = 0; i < width; ++i, value >>= 8)
      bytes.at(at + i) = static_cast<char>(value);
  }

#if defined(_WIN32)
  /// Where the PE signature starts.
  std::size_t pe() const { return get(0x3c, 4); }
  /// Where the optional header starts.
  std::size_t optional() const { return pe() + 24; }
  /// Where data directory `index` (its address, then its size) is.
  std::size_t directory(std::size_t index) const { return optional() + 112 + index * 8; }
  /// Where section header `index` starts.
  std::size_t section(std::size_t index) const {
    // The section headers follow the optional header, whose size is read from the file header
    // since it can vary; each section header takes 40 bytes.
    return optional() + get(pe() + 20, 2) + index * 40;
  }
  /// The index of the section named `name`.
  std::size_t sectionNamed(const std::string& name) const {
    for (std::size_t i = 0; i < get(pe() + 6, 2); ++i) {
      // The terminating zero is compared too, so .data does not match a longer name that begins
      // the same way.
      if (bytes.compare(section(i), name.size() + 1, name.c_str(), name.size() + 1) == 0) return i;
    }
    return SIZE_MAX;
  }
#else
  /// Where program header `index` starts.
  std::size_t segment(std::size_t index) const { return get(32, 8) + index * 56; }
  /// The index of the first program header of `type`.
  std::size_t segmentOfType(std::uint32_t type) const {
    for (std::size_t i = 0; i < get(56, 2); ++i) {
      // The type is the first field of a program header and has 4 bytes; the first match wins when
      // several segments share a type.
      if (get(segment(i), 4) == type) return i;
    }
    return SIZE_MAX;
  }
  /// Where the dynamic section's entry of `tag` is in the file.
  std::size_t entry(std::uint64_t tag) const {
    // Type 2 is the dynamic segment, and the field 8 bytes into its header is its offset in the
    // file.
    const std::size_t dynamic = get(segment(segmentOfType(2)) + 8, 8);
    // Entries are 16 bytes, a tag and then its value, and a zero tag ends the list. The position
    // returned is that of the tag, so cases add 8 to change the value and add nothing to change
    // the tag.
    for (std::size_t at = dynamic; get(at, 8) != 0; at += 16) {
      if (get(at, 8) == tag) return at;
    }
    return SIZE_MAX;
  }
  /// Where the file holds the byte at `address` of the mapped library.
  std::size_t fileOffset(std::uint64_t address) const {
    for (std::size_t i = 0; i < get(56, 2); ++i) {
      const std::size_t at = segment(i);
      // Type 1 is a load segment. The range ends at the file size and not at the memory size,
      // because the zeros that fill up the rest have no bytes in the file.
      if (get(at, 4) == 1 && address >= get(at + 16, 8) &&
          address < get(at + 16, 8) + get(at + 32, 8)) {
        // Keeps the distance from the segment's start: with a segment at address 0x2000 and file
        // offset 0x1000, address 0x2010 is found at 0x1010.
        return get(at + 8, 8) + (address - get(at + 16, 8));
      }
    }
    // Reached when no load segment covers the address with bytes from the file.
    return SIZE_MAX;
  }
  /// Takes out the section header table, as a stripped library may leave it out: the
  /// checks then rest on what the loader reads alone.
  void dropSectionHeaders() {
    set(40, 8, 0);
    set(60, 2, 0);
  }
#endif

  std::string bytes;
};

/// The bytes of `file` as the checks read them.
testhost::FileBytes bytesOf(const std::string& file) {
  // The reader refers to the string instead of copying it, so the string must outlive the returned
  // value.
  return {file.size(), [&file](std::uint64_t offset, std::size_t count, unsigned char* out) {
            // copy_n checks no bounds, so whoever reads must keep offset and count within the size
            // given beside it.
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

/// The plug-in damaged, and what the refusal says.
struct DamageCase {
  // Becomes part of the test's name and of the temporary folder's name, so it must be unique
  // within the suite and use only letters and digits.
  const char* name;
  std::function<void(PluginBytes&)> damage;
  const char* reason;  ///< what the refusal says, less what depends on the build's layout
  // Lets a failing test show the case's name in place of a dump of the struct's bytes.
  friend void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }
};

class DamagedLibrary : public ::testing::TestWithParam<DamageCase> {};

// Checks the plug-in whole, damages it, checks it again and then loads it from disk. The first
// check matters because a plug-in that was refused anyway would make each case pass or fail for
// the wrong cause.
TEST_P(DamagedLibrary, IsRefusedBeforeTheLoaderSeesIt) {
  PluginBytes plugin;
  ASSERT_FALSE(plugin.bytes.empty());
  ASSERT_EQ(problemOf(plugin.bytes), std::nullopt) << "the built plug-in passes";
  GetParam().damage(plugin);
  const std::optional<std::string> problem = problemOf(plugin.bytes);
  ASSERT_TRUE(problem);
  // Looks for part of the text only, since addresses and sizes in a refusal change with the build.
  EXPECT_NE(problem->find(GetParam().reason), std::string::npos) << *problem;

  // Through the host and the system's loader, which would crash on many of these.
  const std::filesystem::path folder =
      support::newTemporaryFolder(std::string("tolvek-damaged-") + GetParam().name);
  const std::filesystem::path damaged = folder / testhost::pluginFileName("damaged");
  // The stream is a temporary that closes at the end of this statement, so the whole file is
  // written before the host opens it.
  std::ofstream(damaged, std::ios::binary) << plugin.bytes;
  std::vector<std::string> errors;
  testhost::Host host([&](const std::string& message) { errors.push_back(message); });
  EXPECT_FALSE(host.load(damaged));
  // Asserted before errors[0] is read, and it also demands that a refusal is reported once and not
  // several times.
  ASSERT_EQ(errors.size(), 1u);
  // Here the whole text is compared: the host's check of the file must give the very reason that
  // the check of the bytes gave.
  EXPECT_EQ(errors[0], "cannot load the plug-in \"" + damaged.string() + "\": " + *problem);
  std::filesystem::remove_all(folder);
}

// Makes a damage function that keeps the first size bytes. The size has to be below the plug-in's
// own, as resize would otherwise add zeros at the end instead of cutting.
const auto cutTo = [](std::size_t size) {
  return [size](PluginBytes& plugin) { plugin.bytes.resize(size); };
};

#if defined(_WIN32)
// Optional header fields: the entry point at 16, the image base at 24, the section alignment
// at 32, the file alignment at 36, the image's size at 56. Section header fields: the virtual
// address at 12, the raw data's offset at 20, the characteristics at 36. Data directories:
// the imports at 1, the thread-local data at 9.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedLibrary,
    ::testing::Values(
        DamageCase{"Empty", cutTo(0), "the file is empty"},
        DamageCase{"CutInTheHeader", cutTo(20),
                   "the file is cut short: the DOS header ends at byte 64, but the file has 20 "
                   "bytes"},
        DamageCase{"PeHeaderPastTheEnd", [](PluginBytes& p) { p.set(0x3c, 4, 0xfffffff0); },
                   "the PE header's offset points outside the file"},
        DamageCase{"OtherProcessor", [](PluginBytes& p) { p.set(p.pe() + 4, 2, 0x14c); },
                   "it is built for another processor (PE machine 332)"},
        DamageCase{"Program", [](PluginBytes& p) { p.set(p.pe() + 23, 1, 0); },
                   "it is a Windows program, not a library"},
        DamageCase{"ThirtyTwoBit", [](PluginBytes& p) { p.set(p.optional(), 2, 0x10b); },
                   "it is a 32-bit library; this host loads 64-bit ones"},
        DamageCase{"NoPeHeader", [](PluginBytes& p) { p.set(p.pe(), 1, 'X'); },
                   "it is no Windows library: it has no PE header"},
        DamageCase{"SectionAlignmentNoPowerOfTwo",
                   [](PluginBytes& p) { p.set(p.optional() + 32, 4, 0x1001); },
                   "its section alignment (0x1001) is no power of two"},
        DamageCase{"FileAlignmentAboveSectionAlignment",
                   [](PluginBytes& p) { p.set(p.optional() + 36, 4, 0x2000); },
                   "its file alignment is larger than its section alignment"},
        DamageCase{"ImageBaseOffTheGranularity",
                   [](PluginBytes& p) {
                     // Moves the base by 4 KiB, which keeps it on a page boundary but off the 64
                     // KiB steps that Windows maps images at.
                     p.set(p.optional() + 24, 8, p.get(p.optional() + 24, 8) + 0x1000);
                   },
                   ") is not a multiple of 64 KiB"},
        DamageCase{"ImageBaseOutsideTheProgramsAddresses",
                   [](PluginBytes& p) { p.set(p.optional() + 29, 1, 0xff); },
                   ") puts it outside the addresses a program has"},
        DamageCase{"SectionApartFromTheOneBefore",
                   [](PluginBytes& p) {
                     // Pushes the second section up by 0x1000, which opens a gap after the first.
                     p.set(p.section(1) + 12, 4, p.get(p.section(1) + 12, 4) + 0x1000);
                   },
                   "section .data is not where the one before it ends"},
        DamageCase{"SectionPastTheImageSize",
                   [](PluginBytes& p) { p.set(p.optional() + 56, 4, 0x2000); },
                   "section .text reaches past the image's size (SizeOfImage)"},
        DamageCase{"RawDataPastTheEnd",
                   [](PluginBytes& p) { p.set(p.section(0) + 20, 4, 0x7ffffe00); },
                   "section .text's offset points outside the file"},
        DamageCase{"SectionNotReadable",
                   [](PluginBytes& p) { p.set(p.section(p.sectionNamed(".rdata")) + 39, 1, 0); },
                   "section .rdata is not readable, though the loader and the code read it"},
        DamageCase{"ZerosNotWritable",
                   [](PluginBytes& p) { p.set(p.section(p.sectionNamed(".bss")) + 39, 1, 0x40); },
                   "section .bss holds zeros to be written but is not writable"},
        DamageCase{"RawOffsetWithoutRawData",
                   [](PluginBytes& p) { p.set(p.section(p.sectionNamed(".bss")) + 20, 1, 0xff); },
                   "section .bss has an offset for raw data it lacks"},
        DamageCase{"ImportsOutsideTheSections",
                   [](PluginBytes& p) { p.set(p.directory(1), 4, 0x7fff0000); },
                   "its import directory lies outside its sections"},
        DamageCase{"ImportsWithoutAnAddress", [](PluginBytes& p) { p.set(p.directory(1), 4, 0); },
                   "its import directory has a size but no address"},
        DamageCase{
            "EntryPointInsideAFunction",
            [](PluginBytes& p) { p.set(p.optional() + 16, 4, p.get(p.optional() + 16, 4) + 1); },
            "its entry point is no function of its code"},
        DamageCase{"ThreadLocalDirectoryTooSmall",
                   [](PluginBytes& p) { p.set(p.directory(9) + 4, 4, 8); },
                   "its thread-local data directory is smaller than one (8 bytes)"}),
    [](const auto& info) { return std::string(info.param.name); });
#else
// ELF program header fields: type at 0, flags at 4, offset at 8, address at 16, file size at
// 32, memory size at 40, alignment at 48. The plug-in's segments: 0 to 3 load (3 the
// writable one), 4 dynamic, 8 the part made read-only after relocation.
constexpr std::uint64_t kFini = 13;
// This and the constants around it are dynamic section tags, to be looked up with entry(). The
// value beside this one is itself a tag, naming the form of the PLT relocations.
constexpr std::uint64_t kPltKind = 20;
constexpr std::uint64_t kInitArraySize = 27;
constexpr std::uint64_t kSymbolVersions = 0x6ffffff0;
constexpr std::uint64_t kRelativeCount = 0x6ffffff9;
// The value beside this tag is an address in the mapped library, so it has to go through
// fileOffset before the table can be changed in the file.
constexpr std::uint64_t kGnuHash = 0x6ffffef5;

// A check reports one reason, so each change must get past the checks that come before the one it
// is meant for. That is why most cases touch a single field, and why sizes and addresses are often
// derived from the plug-in's own values: a file size of memory size + 8 is wrong in any build.
// Segment numbers are fixed, though, so a linker that lays the plug-in out differently calls for
// new numbers here. The huge values, such as an offset of all ones, also try sums that would wrap
// round in 64 bits.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedLibrary,
    ::testing::Values(
        DamageCase{"Empty", cutTo(0), "the file is empty"},
        DamageCase{"CutInTheHeader", cutTo(20),
                   "the file is cut short: the ELF header ends at byte 64, but the file has 20 "
                   "bytes"},
        DamageCase{"CutInTheProgramHeaders", cutTo(100),
                   "the file is cut short: the program header table ends at byte "},
        DamageCase{"CutInTheSegments", cutTo(20000), "the file is cut short: segment "},
        DamageCase{"NotElf", [](PluginBytes& p) { p.set(1, 1, 'X'); },
                   "it is no ELF library: it does not start as one"},
        DamageCase{"ThirtyTwoBit", [](PluginBytes& p) { p.set(4, 1, 1); },
                   "it is a 32-bit library; this host loads 64-bit ones"},
        DamageCase{"Program", [](PluginBytes& p) { p.set(16, 2, 2); },
                   "it is an ELF file but no shared library"},
        DamageCase{"OtherProcessor", [](PluginBytes& p) { p.set(18, 2, 183); },
                   "it is built for another processor (ELF machine 183)"},
        DamageCase{"SegmentOffsetPastTheEnd",
                   [](PluginBytes& p) { p.set(p.segment(3) + 8, 8, ~std::uint64_t{0}); },
                   "segment 3's offset points outside the file"},
        DamageCase{"SegmentSizePastTheEnd",
                   [](PluginBytes& p) { p.set(p.segment(3) + 32, 8, std::uint64_t{1} << 63); },
                   "segment 3's size reaches past the end of the file"},
        DamageCase{"LoadSegmentsOutOfOrder",
                   [](PluginBytes& p) { p.set(p.segment(2) + 16, 8, 0x1000); },
                   "its load segments are not in address order"},
        DamageCase{
            "FileSizeAboveMemorySize",
            [](PluginBytes& p) { p.set(p.segment(3) + 32, 8, p.get(p.segment(3) + 40, 8) + 8); },
            "segment 3's file size is larger than its memory size"},
        DamageCase{"AlignmentNoPowerOfTwo",
                   [](PluginBytes& p) { p.set(p.segment(0) + 48, 8, 0x1001); },
                   "segment 0's alignment (0x1001) is no power of two"},
        DamageCase{
            "AddressAndOffsetAlignedApart",
            [](PluginBytes& p) { p.set(p.segment(3) + 8, 8, p.get(p.segment(3) + 8, 8) - 8); },
            "segment 3's address and offset are not aligned alike to 0x1000 bytes"},
        DamageCase{
            "CodeWithZerosAtItsEnd",
            [](PluginBytes& p) { p.set(p.segment(1) + 32, 8, p.get(p.segment(1) + 32, 8) - 1); },
            "segment 1 is executable, but its memory size is larger than its file size"},
        DamageCase{"ReadOnlyAfterRelocationPastItsSegment",
                   [](PluginBytes& p) {
                     // The size is the whole writable segment's plus 0x1000, so the part ends past
                     // that segment wherever in it the part starts.
                     p.set(p.segment(8) + 40, 8, p.get(p.segment(3) + 40, 8) + 0x1000);
                   },
                   "the part made read-only after relocation (segment 8) lies outside its "
                   "writable load segments"},
        DamageCase{"SectionHeadersPastTheEnd",
                   [](PluginBytes& p) { p.set(40, 8, std::uint64_t{1} << 62); },
                   "the section header table's offset points outside the file"},
        DamageCase{"CodeMappedFromElsewhere", [](PluginBytes& p) { p.set(p.segment(1) + 8, 8, 0); },
                   "its segment 1 does not map section .init from where the file holds it"},
        DamageCase{"CodeNotExecutable", [](PluginBytes& p) { p.set(p.segment(1) + 4, 4, 4); },
                   "its section .init is code, but segment 1, which holds it, is not executable"},
        DamageCase{"FileBytesOverZeros",
                   [](PluginBytes& p) { p.set(p.segment(3) + 32, 8, p.get(p.segment(3) + 40, 8)); },
                   "its segment 3 maps bytes of the file over section .bss, which must start as "
                   "zeros"},
        DamageCase{"FinalisationInAnotherFunction",
                   [](PluginBytes& p) {
                     // Moves the address back by 0x18 bytes, so it no longer points at the start
                     // of the .fini section.
                     p.set(p.entry(kFini) + 8, 8, p.get(p.entry(kFini) + 8, 8) - 0x18);
                   },
                   "its finalisation function (DT_FINI) is neither its .fini section nor a "
                   "function its linker could have been told to call"},
        DamageCase{"SymbolVersionsLeftOut",
                   [](PluginBytes& p) { p.set(p.entry(kSymbolVersions), 8, 0x6ffffdf0); },
                   "its dynamic section leaves out its symbol versions (DT_VERSYM)"},
        // Without section headers, only what the loader reads tells.
        DamageCase{"DynamicOutsideTheLoadSegments",
                   [](PluginBytes& p) {
                     p.dropSectionHeaders();
                     // Changes the address alone and leaves the file offset, so the section's
                     // bytes can still be found in the file while its place in memory is outside
                     // what gets loaded.
                     p.set(p.segment(4) + 16, 8, 0x100000);
                   },
                   "its dynamic section (segment 4) lies outside its readable load segments"},
        DamageCase{"TooManyRelativeRelocations",
                   [](PluginBytes& p) {
                     p.dropSectionHeaders();
                     // One more than the true count takes in the first relocation after the
                     // relative ones. A loader may handle that many without looking at their
                     // types, so the count has to be exact.
                     p.set(p.entry(kRelativeCount) + 8, 8,
                           p.get(p.entry(kRelativeCount) + 8, 8) + 1);
                   },
                   "of its relocations (DT_RELA) is counted as relative (DT_RELACOUNT), but is "
                   "not"},
        DamageCase{"PltRelocationsOfAnotherKind",
                   [](PluginBytes& p) {
                     p.dropSectionHeaders();
                     // 17 is the tag for relocations without addends (DT_REL); the accepted form,
                     // DT_RELA, is 7.
                     p.set(p.entry(kPltKind) + 8, 8, 17);
                   },
                   "the kind of its PLT relocations (DT_PLTREL) is not one with addends "
                   "(DT_RELA)"},
        DamageCase{"BloomFilterOfThreeWords",
                   [](PluginBytes& p) {
                     p.dropSectionHeaders();
                     // The table starts with four numbers of 4 bytes, and the third, at 8, counts
                     // the filter's words. Lookups use the count less one as a mask, which only
                     // works for powers of two: 3 gives the mask 2, which reaches words 0 and 2
                     // but not 1.
                     p.set(p.fileOffset(p.get(p.entry(kGnuHash) + 8, 8)) + 8, 4, 3);
                   },
                   "its GNU hash table's Bloom filter has 3 words, which is no power of two"},
        DamageCase{"InitArrayPastItsSegment",
                   [](PluginBytes& p) {
                     p.dropSectionHeaders();
                     // The size alone grows, to 2 to the power 40 bytes, so the array starts where
                     // it should but runs far past its segment.
                     p.set(p.entry(kInitArraySize) + 8, 8, std::uint64_t{1} << 40);
                   },
                   "its init array lies outside its readable load segments"},
        DamageCase{"VersionsWithoutTheirSymbols",
                   [](PluginBytes& p) {
                     p.dropSectionHeaders();
                     // Overwrites the tag and not the value, so the entry keeps its slot but is no
                     // longer found under its tag. A zero here would end the list and hide the
                     // entries after it too. The same change is made above with the section
                     // headers in place, where the refusal reads differently.
                     p.set(p.entry(kSymbolVersions), 8, 0x6ffffdf0);
                   },
                   "it has symbol versions (DT_VERNEED, DT_VERDEF) but does not say which symbol "
                   "has which (DT_VERSYM)"}),
    [](const auto& info) { return std::string(info.param.name); });
#endif

using LibraryRun = SimulatorTest;

// Takes the refusal through the real program, from the command line to its exit status and error
// output, where the cases above stop at the host.
TEST_F(LibraryRun, ACutLibraryEndsTheRunWithStatus2AndTheReason) {
  PluginBytes plugin;
  // 1000 bytes hold the 64-byte header at the file's start but not the whole plug-in, so the file
  // is refused as cut short and not as empty.
  plugin.bytes.resize(1000);
  write(testhost::pluginFileName("cut"), plugin.bytes);
  const SimRun run = runScript("sim_tick\n", {"--plugin", path("cut")});
  EXPECT_EQ(run.status, 2);
  // Matches only the start of the reason, because which part is missing, and where it should end,
  // depends on the platform and the build.
  EXPECT_NE(run.err.find("tolvek-sim: cannot load the plug-in \"" + path("cut") +
                         "\": the file is cut short"),
            std::string::npos)
      << run.err;
}

}  // namespace
}  // namespace tolvek::test
