// The run's own files told apart by what they are: paths, links and what is open already.
#include "tolvek-sim/session/FileClashes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "support/TemporaryFolder.h"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace tolvek::test {
namespace {

using tolvek_sim::FileClashes;

#if defined(_WIN32)
int openToWrite(const std::filesystem::path& path) { return _wopen(path.c_str(), _O_WRONLY); }
void closeDescriptor(int descriptor) { _close(descriptor); }
#else
int openToWrite(const std::filesystem::path& path) { return ::open(path.c_str(), O_WRONLY); }
void closeDescriptor(int descriptor) { ::close(descriptor); }
#endif

// Member order matters: folder is built before files, and o.txt is written once both exist. The
// folder's name carries the running test's name, which gtest already knows when it constructs the
// fixture.
class FileClashesTest : public ::testing::Test {
 protected:
  FileClashesTest()
      : folder(support::newTemporaryFolder(
            std::string("tolvek-run-files-test-") +
            ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
    // The temporary stream closes at the end of the statement, so o.txt is on disk before a test
    // body runs. openToWrite passes no create flag and fails on a missing file.
    std::ofstream(folder / "o.txt") << "x";
  }
  ~FileClashesTest() override { std::filesystem::remove_all(folder); }

  std::filesystem::path folder;
  FileClashes files;
};

TEST_F(FileClashesTest, WhatIsOpenIsTheFileItsDescriptorIs) {
  const int log = openToWrite(folder / "o.txt");
  ASSERT_GE(log, 0);
  EXPECT_EQ(files.claimOpen(log, "the log on standard output", true), std::nullopt);
  // The log was claimed by descriptor alone, so it is named without a path; the trace was given by
  // path, so its path is quoted. The match has to come from the file behind both.
  EXPECT_EQ(files.check({"the trace", folder / "o.txt", true}),
            "the log on standard output and the trace \"" + (folder / "o.txt").string() +
                "\" are one file; each output needs a file of its own");
  EXPECT_EQ(files.check({"the trace", folder / "t.jsonl", true}), std::nullopt);
  // Closed before the destructor runs: on Windows an open file normally can't be deleted, and
  // remove_all throwing inside a destructor would end the whole test program.
  closeDescriptor(log);
}

TEST_F(FileClashesTest, FilesOnlyReadNeverClash) {
  ASSERT_EQ(files.claim({"the plug-in", folder / "o.txt", false}), std::nullopt);
  EXPECT_EQ(files.claim({"the script", folder / "o.txt", false}), std::nullopt);
  // Two readers share o.txt without complaint, yet one writer joining them is enough for a clash.
  EXPECT_NE(files.clash({"the picture", folder / "o.txt", true}), std::nullopt);
}

TEST_F(FileClashesTest, AFileMadeAfterItsClaimStillClashes) {
  // t.jsonl doesn't exist at the claim and does at the check below, so the claim has to match both
  // before and after the file is made.
  ASSERT_EQ(files.claim({"the trace", folder / "t.jsonl", true}), std::nullopt);
  std::ofstream(folder / "t.jsonl") << "{}";
  EXPECT_NE(files.clash({"the picture of line 1", folder / "t.jsonl", true}), std::nullopt);
  EXPECT_EQ(files.clash({"the picture of line 1", folder / "p.svg", true}), std::nullopt);
}

TEST_F(FileClashesTest, AClaimRefusedIsNotHeld) {
  ASSERT_EQ(files.claim({"the trace", folder / "t.jsonl", true}), std::nullopt);
  EXPECT_NE(files.claim({"the table", folder / "t.jsonl", true}), std::nullopt);
  // Refused for another reason than the table: the folder "no" doesn't exist. clash, asked about
  // the same path below, reports only clashes and so returns nothing.
  EXPECT_NE(files.claim({"the plots", folder / "no" / "p.svg", true}), std::nullopt);
  // Neither the table nor the plots are held: only the trace clashes.
  EXPECT_EQ(files.clash({"the picture", folder / "no" / "p.svg", true}), std::nullopt);
}

#if !defined(_WIN32)

TEST_F(FileClashesTest, PipesAndDevicesClashWithNothing) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  EXPECT_EQ(files.claimOpen(ends[1], "the log on standard output", true), std::nullopt);
  EXPECT_EQ(files.claim({"the trace", "/dev/null", true}), std::nullopt);
  // A second output on /dev/null is accepted, where a second output on an ordinary file would be
  // refused.
  EXPECT_EQ(files.claim({"the table", "/dev/null", true}), std::nullopt);
  EXPECT_EQ(files.claim({"the plots", "/dev/stderr", true}), std::nullopt);
  closeDescriptor(ends[0]);
  closeDescriptor(ends[1]);
}

TEST_F(FileClashesTest, LinksLeadToTheirTargetsThereOrNot) {
  // The relative target is resolved from the link's own folder, and later.txt is never created, so
  // link2 -> link -> later.txt ends at a file that isn't there.
  std::filesystem::create_symlink("later.txt", folder / "link");
  std::filesystem::create_symlink("link", folder / "link2");
  std::filesystem::create_directory(folder / "sub");
  std::filesystem::create_symlink(folder / "sub", folder / "via");
  ASSERT_EQ(files.claim({"the trace", folder / "link2", true}), std::nullopt);
  // Here the link is a folder in the middle of the path: via/w.csv and sub/w.csv are one file,
  // though neither exists yet.
  ASSERT_EQ(files.claim({"the table", folder / "via" / "w.csv", true}), std::nullopt);
  EXPECT_NE(files.check({"the plots", folder / "later.txt", true}), std::nullopt);
  EXPECT_NE(files.check({"the plots", folder / "sub" / "w.csv", true}), std::nullopt);
  EXPECT_EQ(files.check({"the plots", folder / "link3", true}), std::nullopt);
}

#endif

}  // namespace
}  // namespace tolvek::test
