// Settings files that a new file cannot stand in for, written where they stand: all or
// nothing on a full disk, and alike whatever their group.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "SimulatorFixture.h"
#include "tests/support/ChildProcess.h"

#if !defined(_WIN32)
#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tolvek::test {
namespace {

#if !defined(_WIN32)

/// The exit status of a forked test body that could not set itself up, and skips.
constexpr int kCannotSetUp = 77;

/// 4 096 bytes: a long comment, then the line of the setting that runs change.
const std::string kPageOfSettings =
    "#" + std::string(4096 - 22, 'x') + "\n" + "tolvek_x_size \"500\"\n";

/// How a save runs out of room.
enum class Room {
  FullDisk,   ///< a file system of its own, full
  SizeLimit,  ///< the process may make no file larger than 4 096 bytes (RLIMIT_FSIZE)
};

/// A save with no room for more than the file holds.
struct NoRoomCase {
  const char* name;
  Room room;
  bool secondName;     ///< the file has a hard link, so it is written where it stands
  std::string script;  ///< the changes the run saves
  std::string after;   ///< what the file holds after
  std::string told;    ///< what the log holds
  friend void PrintTo(const NoRoomCase& c, std::ostream* os) { *os << c.name; }
};

class WithNoRoom : public SimulatorTest, public ::testing::WithParamInterface<NoRoomCase> {};

TEST_P(WithNoRoom, ASaveIsAllOrNothing) {
  const NoRoomCase& c = GetParam();
  if (c.room == Room::FullDisk && geteuid() != 0) {
    GTEST_SKIP() << "a file system of its own to fill needs root";
  }
  const std::filesystem::path disk = folder / "disk";
  std::filesystem::create_directory(disk);
  // A process of its own runs out of room: it mounts a 64 KiB tmpfs that only it sees and
  // fills it, or takes a limit on the size of its files. It leaves the log and what the file
  // holds after in the test's folder.
  const int status = support::runForked([&] {
    if (c.room == Room::FullDisk &&
        (unshare(CLONE_NEWNS) != 0 ||
         mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
         mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k") != 0)) {
      return kCannotSetUp;
    }
    std::ofstream(disk / "s.cfg", std::ios::binary) << kPageOfSettings;
    if (c.secondName) std::filesystem::create_hard_link(disk / "s.cfg", disk / "link.cfg");
    if (c.room == Room::FullDisk) {
      const int filler = ::open((disk / "filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
      const std::string page(4096, 'f');
      while (::write(filler, page.data(), page.size()) > 0) {
      }
      const bool full = ::write(filler, "f", 1) < 0 && errno == ENOSPC;
      ::close(filler);
      if (!full) return kCannotSetUp;
    } else {
      // A write past the limit then fails with EFBIG, instead of the signal that kills.
      const rlimit limit{kPageOfSettings.size(), kPageOfSettings.size()};
      if (std::signal(SIGXFSZ, SIG_IGN) == SIG_ERR || setrlimit(RLIMIT_FSIZE, &limit) != 0) {
        return kCannotSetUp;
      }
    }
    const SimRun run = runScript(c.script, {"--settings", (disk / "s.cfg").string()});
    write("log.txt", run.out);
    std::filesystem::copy_file(disk / "s.cfg", folder / "after.cfg");
    if (c.secondName && !std::filesystem::equivalent(disk / "s.cfg", disk / "link.cfg")) {
      write("parted.txt", "");
    }
    return run.status;
  });
  if (status == kCannotSetUp) GTEST_SKIP() << "no mount namespace with a full tmpfs here";
  const std::string log = read("log.txt");
  EXPECT_EQ(status, c.after == kPageOfSettings ? 1 : 0) << log;
  EXPECT_NE(log.find(c.told), std::string::npos) << log;
  EXPECT_EQ(read("after.cfg"), c.after);
  EXPECT_FALSE(std::filesystem::exists(folder / "parted.txt")) << "the link was parted";
}

const std::string kLonger = "tolvek_x_size 120\ntolvek_y_size 1200\ntolvek_z_size 900\n";
const std::string kLost =
    "; lost: tolvek_x_size \"120\", tolvek_y_size \"1200\", tolvek_z_size \"900\"\n";

INSTANTIATE_TEST_SUITE_P(
    Saves, WithNoRoom,
    ::testing::Values(
        NoRoomCase{"LongerWhereItStandsOnAFullDiskIsNotWritten", Room::FullDisk, true, kLonger,
                   kPageOfSettings, "s.cfg\": No space left on device" + kLost},
        NoRoomCase{"LongerInANewFileOnAFullDiskIsNotWritten", Room::FullDisk, false, kLonger,
                   kPageOfSettings, "s.cfg\": No space left on device" + kLost},
        // Shorter, it needs no more room where it stands, and is saved.
        NoRoomCase{"ShorterWhereItStandsOnAFullDiskIsWritten", Room::FullDisk, true,
                   "tolvek_x_size 12\n", kPageOfSettings.substr(0, 4096 - 5) + "12\"\n",
                   "0 errors"},
        NoRoomCase{"LongerWhereItStandsPastTheSizeLimitIsNotWritten", Room::SizeLimit, true,
                   kLonger, kPageOfSettings, "s.cfg\": File too large" + kLost}),
    [](const auto& info) { return std::string(info.param.name); });

/// A user's settings file that it may write, in a folder it may write or not, of its own
/// group or another.
struct UnreplaceableCase {
  const char* name;
  bool folderWritable;
  bool ownGroup;
  bool replaced;  ///< a new file takes its place; otherwise it is written where it stands
  friend void PrintTo(const UnreplaceableCase& c, std::ostream* os) { *os << c.name; }
};

class WhateverItsGroup : public SimulatorTest,
                         public ::testing::WithParamInterface<UnreplaceableCase> {};

TEST_P(WhateverItsGroup, AFileTheUserMayWriteIsSaved) {
  const UnreplaceableCase& c = GetParam();
  // As root, the run is nobody's, in a process of its own, and the other group one nobody
  // is not in; otherwise the test's user, who cannot give a file a group it is not in.
  constexpr uid_t kNobody = 65534;
  const bool root = geteuid() == 0;
  if (!root && !c.ownGroup) GTEST_SKIP() << "only root makes a file of a group its user is not in";
  const uid_t user = root ? kNobody : geteuid();
  const gid_t group = c.ownGroup ? (root ? kNobody : getegid()) : 0;
  const std::filesystem::path sub = folder / "sub";
  std::filesystem::create_directory(sub);
  write("sub/s.cfg", "# mine\ntolvek_x_size 1500\n");
  const std::filesystem::path file = sub / "s.cfg";
  ASSERT_EQ(chmod(file.c_str(), 0640), 0);
  if (root) {
    ASSERT_EQ(chown(file.c_str(), user, group), 0);
  }
  if (root && c.folderWritable) {
    ASSERT_EQ(chown(sub.c_str(), user, kNobody), 0);
  }
  ASSERT_EQ(chmod(sub.c_str(), c.folderWritable ? 0755 : 0555), 0);
  struct stat before {};
  ASSERT_EQ(::stat(file.c_str(), &before), 0);
  const auto run = [&] {
    return runScript("tolvek_x_size 1700\n", {"--settings", file.string()}).status;
  };
  const int status = root ? support::runForked([&] {
    if (setgroups(0, nullptr) != 0 || setresgid(kNobody, kNobody, kNobody) != 0 ||
        setresuid(kNobody, kNobody, kNobody) != 0) {
      return kCannotSetUp;
    }
    return run();
  })
                          : run();
  ASSERT_EQ(chmod(sub.c_str(), 0755), 0);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(read("sub/s.cfg"), "# mine\ntolvek_x_size \"1700\"\n");
  struct stat after {};
  ASSERT_EQ(::stat(file.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino != before.st_ino, c.replaced);
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_EQ(after.st_gid, before.st_gid);
  EXPECT_EQ(after.st_mode, before.st_mode);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(sub), {}), 1) << "a file was left";
}

INSTANTIATE_TEST_SUITE_P(
    Groups, WhateverItsGroup,
    ::testing::Values(UnreplaceableCase{"OwnGroupInAFolderItMayNotWrite", false, true, false},
                      UnreplaceableCase{"AnotherGroupInAFolderItMayNotWrite", false, false, false},
                      UnreplaceableCase{"OwnGroupInItsFolder", true, true, true},
                      // No new file of this user's can have a group it is not in.
                      UnreplaceableCase{"AnotherGroupInItsFolder", true, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

#endif

}  // namespace
}  // namespace tolvek::test
