// The address a browser opens a written page at.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tolvek-sim/platform/FileUrl.h"

namespace tolvek::test {
namespace {

using tolvek_sim::fileUrl;

// Each byte is encoded on its own, so the two UTF-8 bytes of an accented letter become `%C3%A9`.
// Dot segments are resolved first.
TEST(FileUrl, EncodesWhatAnAddressCannotHold) {
#if defined(_WIN32)
  EXPECT_EQ(fileUrl("C:\\Users\\me\\a b.html"), "file:///C:/Users/me/a%20b.html");
#else
  EXPECT_EQ(fileUrl("/home/me/a b#1.html"), "file:///home/me/a%20b%231.html");
  EXPECT_EQ(fileUrl("/x/\xc3\xa9t\xc3\xa9/%.html"), "file:///x/%C3%A9t%C3%A9/%25.html");
  EXPECT_EQ(fileUrl("/x/./y/../z.html"), "file:///x/z.html");
#endif
}

TEST(FileUrl, TakesARelativePathFromTheWorkingFolder) {
  // The `x` is a placeholder: cutting it off leaves the working folder's address with its closing
  // slash.
  const std::string folder = fileUrl(std::filesystem::current_path() / "x");
  EXPECT_EQ(fileUrl("r.html"), folder.substr(0, folder.size() - 1) + "r.html");
}

}  // namespace
}  // namespace tolvek::test
