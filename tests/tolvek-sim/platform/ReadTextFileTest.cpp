// Reading a script or settings file: regular files only, never waiting, within a bound.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "support/TemporaryFolder.h"
#include "tolvek-sim/platform/ReadTextFile.h"

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

namespace tolvek::test {
namespace {

using tolvek_sim::readTextFile;

class ReadTextFileTest : public ::testing::Test {
 protected:
  ReadTextFileTest() : folder(support::newTemporaryFolder("tolvek-text-file-test")) {
    std::ofstream(folder / "ten.txt", std::ios::binary) << "0123456789";
  }
  ~ReadTextFileTest() override { std::filesystem::remove_all(folder); }

  /// Why `path` cannot be read with room for `most` bytes, or "" when it was, with `text`
  /// what it read (or nothing).
  std::string problem(const std::filesystem::path& path, std::size_t most = 100) {
    const tolvek_sim::Expected<std::string> read = readTextFile(path, most);
    text = read ? std::optional<std::string>(*read) : std::nullopt;
    return read ? "" : read.reason();
  }

  std::filesystem::path folder;
  std::optional<std::string> text;
};

TEST_F(ReadTextFileTest, ReadsARegularFileWithinItsBound) {
  EXPECT_EQ(problem(folder / "ten.txt", 10), "");
  EXPECT_EQ(text, "0123456789");
  EXPECT_EQ(problem(folder / "ten.txt", 9), "it is larger than 9 bytes");
  EXPECT_EQ(text, std::nullopt) << "nothing half read is given";
}

TEST_F(ReadTextFileTest, NamesWhatIsNoRegularFile) {
  EXPECT_EQ(problem(folder / "missing.txt"), "there is no such file");
  EXPECT_EQ(problem(folder), "it is a folder");
#if !defined(_WIN32)
  ASSERT_EQ(mkfifo((folder / "fifo").c_str(), 0600), 0);
  // No writer ever opens it: a read that waited for one would hang the test.
  EXPECT_EQ(problem(folder / "fifo"), "it is a FIFO");
  EXPECT_EQ(problem("/dev/zero"), "it is a device");
#endif
}

}  // namespace
}  // namespace tolvek::test
