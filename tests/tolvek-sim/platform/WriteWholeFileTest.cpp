// Files written whole: what they keep of the file they replace, and what earlier runs left.
#include "tolvek-sim/platform/WriteWholeFile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/TemporaryFolder.h"

#if !defined(_WIN32)
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tolvek::test {
namespace {

using tolvek_sim::Placement;
using tolvek_sim::WriteResult;

// Writes files through writeWholeFile in a real folder, then checks what is on disk. The fixture
// holds one folder per test: leave() puts files there with a chosen age, write() replaces a file
// and turns the result into a word, and read() gives the bytes back. The tests cover a file that
// is already there, the temporary files a write clears away, and what a replaced file keeps. Those
// on hard links and owners need POSIX calls, so they are built where _WIN32 is not defined.
class WriteWholeFileTest : public ::testing::Test {
 protected:
  WriteWholeFileTest()
      : folder(support::newTemporaryFolder(
            std::string("tolvek-whole-file-test-") +
            ::testing::UnitTest::GetInstance()->current_test_info()->name())) {}
  ~WriteWholeFileTest() override { std::filesystem::remove_all(folder); }

  /// Writes `name` in the folder, `age` ago.
  void leave(const std::string& name, std::chrono::minutes age) const {
    // The unnamed stream closes at the end of this statement, so the text is written before the
    // time is set below. A stream still open would write later and make the file look new again.
    std::ofstream(folder / name) << "left";
    std::filesystem::last_write_time(folder / name,
                                     std::filesystem::file_time_type::clock::now() - age);
  }
  std::string read(const std::string& name) const {
    // A file that cannot be opened reads as an empty string, the same as an empty file. Binary
    // mode keeps line ends as they are on disk.
    std::ifstream in(folder / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  /// Writes `text` whole to `name`: "written", "exists", or why it failed.
  std::string write(const std::string& name, const std::string& text) const {
    // A failure comes back as its reason, so a test that expects "written" prints the reason when
    // it fails.
    const auto result = tolvek_sim::writeWholeFile(folder / name, text, Placement::Replace);
    if (!result) return result.reason();
    return *result == WriteResult::Written ? "written" : "exists";
  }

  std::filesystem::path folder;
};

TEST_F(WriteWholeFileTest, CreatingWhereAFileIsLeavesItAloneAndNothingBeside) {
  std::ofstream(folder / "s.cfg") << "another run's";
  const auto existing = tolvek_sim::writeWholeFile(folder / "s.cfg", "mine", Placement::CreateOnly);
  ASSERT_TRUE(existing) << existing.reason();
  EXPECT_EQ(*existing, WriteResult::Exists);
  EXPECT_EQ(read("s.cfg"), "another run's");
  // A default directory_iterator is the end, so this counts the folder's entries: s.cfg alone,
  // with no temporary file beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);
  const auto created =
      tolvek_sim::writeWholeFile(folder / "new.cfg", "mine", Placement::CreateOnly);
  ASSERT_TRUE(created) << created.reason();
  EXPECT_EQ(*created, WriteResult::Written);
  EXPECT_EQ(read("new.cfg"), "mine");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 2);
}

TEST_F(WriteWholeFileTest, TemporaryFilesOfRunsGoneLongAgoAreRemoved) {
  using std::chrono::minutes;
  // No process has an id this large.
  leave(".s.cfg.999999999.0.tmp", minutes(60));
  // Same shape of name and same absent process as the one above, but a minute old: age alone keeps
  // it.
  leave(".s.cfg.999999999.7.tmp", minutes(1));
  leave(".other.cfg.999999999.0.tmp", minutes(60));
  leave(".s.cfg.999999999.tmp", minutes(60));
  leave(".s.cfg.x.0.tmp", minutes(60));
#if !defined(_WIN32)
  // The parent process is alive while the test runs, so this name holds the id of a running
  // process. The file is as old as the one that gets removed, which leaves the process as the
  // reason it stays.
  const std::string running = ".s.cfg." + std::to_string(getppid()) + ".0.tmp";
  leave(running, minutes(60));
#endif
  // This write does the clearing, so the leftovers have to be in place before it.
  ASSERT_EQ(write("s.cfg", "new\n"), "written");
  EXPECT_EQ(read("s.cfg"), "new\n");
  EXPECT_FALSE(std::filesystem::exists(folder / ".s.cfg.999999999.0.tmp"));
  EXPECT_TRUE(std::filesystem::exists(folder / ".s.cfg.999999999.7.tmp")) << "too recent";
  EXPECT_TRUE(std::filesystem::exists(folder / ".other.cfg.999999999.0.tmp")) << "another file's";
  EXPECT_TRUE(std::filesystem::exists(folder / ".s.cfg.999999999.tmp")) << "not such a name";
  EXPECT_TRUE(std::filesystem::exists(folder / ".s.cfg.x.0.tmp")) << "not such a name";
#if !defined(_WIN32)
  EXPECT_TRUE(std::filesystem::exists(folder / running)) << "its run is still there";
#endif
}

#if !defined(_WIN32)

// Renaming a new file over s.cfg would part the two names and leave "old" under other.cfg. Writing
// in place must also cut the file: "short\n" is 6 bytes over 15, and without the cut "d longer\n"
// would still follow it.
TEST_F(WriteWholeFileTest, AFileWithOtherNamesIsWrittenWhereItStands) {
  std::ofstream(folder / "s.cfg") << "old\n";
  std::filesystem::create_hard_link(folder / "s.cfg", folder / "other.cfg");
  ASSERT_EQ(write("s.cfg", "new and longer\n"), "written");
  ASSERT_EQ(write("s.cfg", "short\n"), "written");
  EXPECT_EQ(read("other.cfg"), "short\n");
  EXPECT_TRUE(std::filesystem::equivalent(folder / "s.cfg", folder / "other.cfg"));
}

TEST_F(WriteWholeFileTest, AReplacedFileKeepsItsOwner) {
  // Giving a file to another user needs root, so for other users the test is skipped, not failed.
  if (geteuid() != 0) GTEST_SKIP() << "only root makes files of another user";
  constexpr uid_t kNobody = 65534;
  std::ofstream(folder / "s.cfg") << "old\n";
  ASSERT_EQ(chown((folder / "s.cfg").c_str(), kNobody, kNobody), 0);
  ASSERT_EQ(write("s.cfg", "new\n"), "written");
  struct stat file {};
  ASSERT_EQ(::stat((folder / "s.cfg").c_str(), &file), 0);
  EXPECT_EQ(file.st_uid, kNobody);
  EXPECT_EQ(file.st_gid, kNobody);
  EXPECT_EQ(read("s.cfg"), "new\n");
}

#endif

}  // namespace
}  // namespace tolvek::test
