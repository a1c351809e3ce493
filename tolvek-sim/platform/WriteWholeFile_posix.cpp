// Writing a file whole on Linux: a rename over it, a link where none is, or a write where it
// stands when no new file can stand in for it.
#include "tolvek-sim/platform/WriteWholeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "support/SystemError.h"
#include "tolvek-sim/platform/FileDescriptor.h"
#include "tolvek-sim/platform/InPlaceFile.h"
#include "tolvek-sim/platform/WriteWholeFileParts.h"

namespace tolvek_sim {

using support::errorText;
using namespace whole_file;

namespace {

/// True when this user may give a file the group `group`: its own, or one it is a member of.
bool memberOf(gid_t group) {
  if (group == getegid()) return true;
  std::vector<gid_t> groups(static_cast<std::size_t>(std::max(getgroups(0, nullptr), 0)));
  const int count = getgroups(static_cast<int>(groups.size()), groups.data());
  groups.resize(static_cast<std::size_t>(std::max(count, 0)));
  return std::find(groups.begin(), groups.end(), group) != groups.end();
}

/// True when a new file made by this user in the place of `old`, whose folder is
/// `directory`, can be all that `old` is: its only name, with its owner and group, in a
/// folder this user may add to.
bool replaceable(const struct stat& old, const std::filesystem::path& directory) {
  return old.st_nlink == 1 &&
         (geteuid() == 0 || (old.st_uid == geteuid() && memberOf(old.st_gid))) &&
         faccessat(AT_FDCWD, directory.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

/// Makes the new directory entry last: without this a crash may lose the rename.
void flushDirectory(const std::filesystem::path& directory) {
  const int descriptor = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return;
  fsync(descriptor);
  ::close(descriptor);
}
}  // namespace

bool whole_file::inherit(int descriptor, const Inherited& inherited) {
  // The creation mask has taken bits away; the old file's bits come back exactly, and its
  // group with them, and for root its owner (only root makes files of another; the owner
  // first, as a change of owner clears some bits).
  const bool exact = inherited.exact;
  const auto owner = geteuid() == 0 ? static_cast<uid_t>(inherited.owner) : static_cast<uid_t>(-1);
  return (!exact || fchown(descriptor, owner, inherited.group) == 0) &&
         (!exact || fchmod(descriptor, static_cast<mode_t>(inherited.mode)) == 0);
}

bool isDevice(const std::filesystem::path& path) {
  struct stat file {};
  return ::stat(path.c_str(), &file) == 0 && !S_ISREG(file.st_mode) && !S_ISDIR(file.st_mode);
}

Expected<WriteResult> writeWholeFile(const std::filesystem::path& path, std::string_view text,
                                     Placement placement) {
  const std::filesystem::path target = followedLinks(path);
  struct stat old {};
  const bool exists = ::stat(target.c_str(), &old) == 0;
  if (!exists && errno != ENOENT) return Failure{errorText(errno)};
  if (exists && S_ISDIR(old.st_mode)) return Failure{errorText(EISDIR)};
  if (exists && !S_ISREG(old.st_mode)) return writeDirectly(target, text);
  if (exists && placement == Placement::CreateOnly) return WriteResult::Exists;
  if (exists && ::access(target.c_str(), W_OK) != 0) return Failure{errorText(errno)};
  // A new file in its place would part it from its other names, or from an owner or group
  // this user cannot give a file, or cannot be made in its folder: it is written where it
  // stands instead (under the caller's lock), all or nothing.
  if (exists && !replaceable(old, directoryOf(target))) {
    if (Expected<> written = writeInPlace(target, text); !written) return written.failure();
    return WriteResult::Written;
  }
  Inherited inherited;
  if (exists) inherited = {true, old.st_mode & 07777u, old.st_uid, old.st_gid};
  const Expected<std::filesystem::path> temporary = writeTemporary(target, text, inherited);
  if (!temporary) return temporary.failure();

  bool placed = false;
  bool linked = false;
  if (!exists && placement == Placement::CreateOnly) {
    // A link puts the file in place only where none is, so a file another run made
    // meanwhile stays; where links are not supported, renaming does it almost as well.
    linked = ::link(temporary->c_str(), target.c_str()) == 0;
    if (!linked && errno == EEXIST) {
      removeFile(*temporary);
      return WriteResult::Exists;
    }
    placed = linked;
    if (!linked && errno != EPERM && errno != ENOTSUP && errno != ENOSYS) {
      Failure failure{errorText(errno)};
      removeFile(*temporary);
      return failure;
    }
  }
  if (!placed) placed = ::rename(temporary->c_str(), target.c_str()) == 0;
  const int reason = errno;
  if (!placed || linked) removeFile(*temporary);
  if (!placed) return Failure{errorText(reason)};
  flushDirectory(directoryOf(target));
  return WriteResult::Written;
}

Expected<> checkWritable(const std::filesystem::path& path) {
  const std::filesystem::path target = followedLinks(path);
  struct stat old {};
  const bool exists = ::stat(target.c_str(), &old) == 0;
  if (!exists && errno != ENOENT) return Failure{errorText(errno)};
  if (exists && S_ISDIR(old.st_mode)) return Failure{errorText(EISDIR)};
  if (exists && ::access(target.c_str(), W_OK) != 0) return Failure{errorText(errno)};
  // A device, a pipe or a file written where it stands needs no new file.
  if (exists && (!S_ISREG(old.st_mode) || !replaceable(old, directoryOf(target)))) {
    return {};
  }
  return madeAndRemoved(target);
}

}  // namespace tolvek_sim
