// A file written to a temporary beside it, flushed, then renamed or linked into its place.
#include "tolvek-sim/platform/WriteWholeFile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <optional>
#include <set>
#include <system_error>
#include <vector>

#include "support/SystemError.h"
#include "tolvek-sim/platform/FileDescriptor.h"
#include "tolvek-sim/platform/InPlaceFile.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tolvek_sim {

namespace {

using support::errorText;

/// Closes `descriptor` after writes that went as `fine` says: true when they and the close
/// went well, else false with the system's reason in `error`.
bool closedWell(int descriptor, bool fine, std::string& error) {
  int reason = errno;
  if (!closeDescriptor(descriptor) && fine) {
    fine = false;
    reason = errno;
  }
  if (!fine) error = errorText(reason);
  return fine;
}

std::filesystem::path directoryOf(const std::filesystem::path& file) {
  const std::filesystem::path parent = file.parent_path();
  return parent.empty() ? std::filesystem::path(".") : parent;
}

/// A name beside `target` for the next temporary file of this run: the process id and a
/// count keep runs and writes apart.
std::filesystem::path temporaryName(const std::filesystem::path& target) {
  static std::atomic<unsigned> count{0};
  return directoryOf(target) /
         ("." + target.filename().string() + "." + std::to_string(processId()) + "." +
          std::to_string(count++) + ".tmp");
}

/// How long a temporary file of a run that is gone stays before another run removes it: far
/// longer than any run takes to write and place one.
constexpr auto kStaleAfter = std::chrono::minutes(10);

/// The process id in a temporary file's name made by temporaryName for `target`
/// (".NAME.PID.N.tmp"), or nothing for any other name.
std::optional<int> temporaryOwner(const std::string& name, const std::filesystem::path& target) {
  const std::string prefix = "." + target.filename().string() + ".";
  if (!name.starts_with(prefix) || !name.ends_with(".tmp")) return std::nullopt;
  const std::string_view rest(name.data() + prefix.size(), name.size() - prefix.size() - 4);
  int process = 0;
  unsigned count = 0;
  const auto [afterId, idError] = std::from_chars(rest.data(), rest.data() + rest.size(), process);
  if (idError != std::errc() || afterId == rest.data() + rest.size() || *afterId != '.') {
    return std::nullopt;
  }
  const auto [end, countError] = std::from_chars(afterId + 1, rest.data() + rest.size(), count);
  if (countError != std::errc() || end != rest.data() + rest.size() || end == afterId + 1) {
    return std::nullopt;
  }
  return process;
}

/// Removes the temporary files that earlier runs, killed before they could place them, left
/// beside `target`: those named as temporaryName names them, of a process no longer running,
/// untouched for kStaleAfter. Once for each target in a run.
void removeStaleTemporaries(const std::filesystem::path& target) {
  static std::set<std::filesystem::path> cleaned;
  if (!cleaned.insert(target).second) return;
  const auto now = std::filesystem::file_time_type::clock::now();
  std::error_code status;
  for (std::filesystem::directory_iterator entry(directoryOf(target), status), end;
       !status && entry != end; entry.increment(status)) {
    const std::optional<int> owner = temporaryOwner(entry->path().filename().string(), target);
    if (!owner || *owner == processId() || processRunning(*owner)) continue;
    std::error_code timeStatus;
    const auto written = entry->last_write_time(timeStatus);
    if (!timeStatus && now - written >= kStaleAfter) removeFile(entry->path());
  }
}

/// How many links in a row followedLinks follows, as the system does.
constexpr int kMostLinks = 40;

/// How many names a run tries for its temporary file before it gives up.
constexpr int kTemporaryNames = 100;

#if !defined(_WIN32)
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
#endif

/// Writes to a file that cannot be replaced: a device, a pipe.
WriteResult writeDirectly(const std::filesystem::path& target, std::string_view text,
                          std::string& error) {
  const int descriptor = openForWriting(target, OpenMode::Existing);
  if (descriptor < 0) {
    error = errorText(errno);
    return WriteResult::Failed;
  }
  const bool fine = writeAll(descriptor, text);
  return closedWell(descriptor, fine, error) ? WriteResult::Written : WriteResult::Failed;
}

/// What a new file takes over from the one it is to replace.
struct Inherited {
  bool exact = false;    ///< it takes the bits below; otherwise those the creation mask leaves
  unsigned mode = 0666;  ///< the permission bits
  unsigned owner = 0;    ///< on Linux, for root: the owner's user id
  unsigned group = 0;    ///< on Linux: the group's id
};

/// Writes `text` to a new temporary file beside `target` with what it inherits, flushed to
/// disk; its path, or nothing with `error` set.
std::optional<std::filesystem::path> writeTemporary(const std::filesystem::path& target,
                                                    std::string_view text,
                                                    const Inherited& inherited,
                                                    std::string& error) {
  removeStaleTemporaries(target);
  std::filesystem::path temporary;
  int descriptor = -1;
  for (int attempt = 0; descriptor < 0; ++attempt) {
    temporary = temporaryName(target);
    descriptor = openForWriting(temporary, OpenMode::CreateNew, inherited.mode);
    if (descriptor < 0 && (errno != EEXIST || attempt == kTemporaryNames)) {
      error = errorText(errno);
      return std::nullopt;
    }
  }
#if defined(_WIN32)
  bool fine = writeAll(descriptor, text) && flushToDisk(descriptor);
#else
  // The creation mask has taken bits away; the old file's bits come back exactly, and its
  // group with them, and for root its owner (only root makes files of another; the owner
  // first, as a change of owner clears some bits).
  const bool exact = inherited.exact;
  const auto owner = geteuid() == 0 ? static_cast<uid_t>(inherited.owner) : static_cast<uid_t>(-1);
  bool fine = (!exact || fchown(descriptor, owner, inherited.group) == 0) &&
              (!exact || fchmod(descriptor, static_cast<mode_t>(inherited.mode)) == 0) &&
              writeAll(descriptor, text) && flushToDisk(descriptor);
#endif
  if (closedWell(descriptor, fine, error)) return temporary;
  removeFile(temporary);
  return std::nullopt;
}

/// Makes a new file beside `target`, as writeTemporary would, and removes it: the system's
/// reason when it cannot be made.
std::optional<std::string> madeAndRemoved(const std::filesystem::path& target) {
  for (int attempt = 0;; ++attempt) {
    const std::filesystem::path trial = temporaryName(target);
    const int descriptor = openForWriting(trial, OpenMode::CreateNew, 0600);
    if (descriptor >= 0) {
      closeDescriptor(descriptor);
      removeFile(trial);
      return std::nullopt;
    }
    if (errno != EEXIST || attempt == kTemporaryNames) return errorText(errno);
  }
}

}  // namespace

std::filesystem::path followedLinks(const std::filesystem::path& path) {
  std::error_code status;
  std::filesystem::path target = std::filesystem::canonical(path, status);
  if (!status) return target;
  if (std::filesystem::exists(path, status)) return path;
  // Missing, or a link to what is missing: its folder as far as it is there, then each link
  // of the last name to the next, up to the system's usual limit of links in a row.
  target = path;
  for (int link = 0; link < kMostLinks; ++link) {
    const std::filesystem::path name = target.filename();
    if (name.empty() || name == "." || name == "..") break;
    std::filesystem::path folder = std::filesystem::weakly_canonical(target.parent_path(), status);
    if (status) folder = target.parent_path();
    target = folder / name;
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(target, status))) break;
    const std::filesystem::path next = std::filesystem::read_symlink(target, status);
    if (status) break;
    target = folder / next;
  }
  return target;
}

#if defined(_WIN32)

bool isDevice(const std::filesystem::path& path) {
  const HANDLE handle =
      CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const DWORD type = GetFileType(handle);
  CloseHandle(handle);
  return type == FILE_TYPE_CHAR || type == FILE_TYPE_PIPE;
}

WriteResult writeWholeFile(const std::filesystem::path& path, std::string_view text,
                           Placement placement, std::string& error) {
  const std::filesystem::path target = followedLinks(path);
  if (isDevice(target)) return writeDirectly(target, text, error);
  const DWORD attributes = GetFileAttributesW(target.c_str());
  const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
  if (exists && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    error = errorText(EISDIR);
    return WriteResult::Failed;
  }
  if (exists && placement == Placement::CreateOnly) return WriteResult::Exists;
  if (exists && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    error = errorText(EACCES);
    return WriteResult::Failed;
  }
  const std::optional<std::filesystem::path> temporary =
      writeTemporary(target, text, Inherited{}, error);
  if (!temporary) return WriteResult::Failed;
  const bool placed =
      exists
          ? ReplaceFileW(target.c_str(), temporary->c_str(), nullptr,
                         REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr) != 0
          : MoveFileExW(temporary->c_str(), target.c_str(),
                        MOVEFILE_WRITE_THROUGH |
                            (placement == Placement::Replace ? MOVEFILE_REPLACE_EXISTING : 0)) != 0;
  if (placed) return WriteResult::Written;
  const DWORD code = GetLastError();
  error = support::lastWindowsErrorText();
  removeFile(*temporary);
  if (code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS) return WriteResult::Exists;
  return WriteResult::Failed;
}

std::optional<std::string> whyNotWritable(const std::filesystem::path& path) {
  const std::filesystem::path target = followedLinks(path);
  if (isDevice(target)) return std::nullopt;
  const DWORD attributes = GetFileAttributesW(target.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return errorText(EISDIR);
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) return errorText(EACCES);
  }
  return madeAndRemoved(target);
}

#else

bool isDevice(const std::filesystem::path& path) {
  struct stat file {};
  return ::stat(path.c_str(), &file) == 0 && !S_ISREG(file.st_mode) && !S_ISDIR(file.st_mode);
}

WriteResult writeWholeFile(const std::filesystem::path& path, std::string_view text,
                           Placement placement, std::string& error) {
  const std::filesystem::path target = followedLinks(path);
  struct stat old {};
  const bool exists = ::stat(target.c_str(), &old) == 0;
  if (!exists && errno != ENOENT) {
    error = errorText(errno);
    return WriteResult::Failed;
  }
  if (exists && S_ISDIR(old.st_mode)) {
    error = errorText(EISDIR);
    return WriteResult::Failed;
  }
  if (exists && !S_ISREG(old.st_mode)) return writeDirectly(target, text, error);
  if (exists && placement == Placement::CreateOnly) return WriteResult::Exists;
  if (exists && ::access(target.c_str(), W_OK) != 0) {
    error = errorText(errno);
    return WriteResult::Failed;
  }
  // A new file in its place would part it from its other names, or from an owner or group
  // this user cannot give a file, or cannot be made in its folder: it is written where it
  // stands instead (under the caller's lock), all or nothing.
  if (exists && !replaceable(old, directoryOf(target))) {
    return writeInPlace(target, text, error) ? WriteResult::Written : WriteResult::Failed;
  }
  Inherited inherited;
  if (exists) inherited = {true, old.st_mode & 07777u, old.st_uid, old.st_gid};
  const std::optional<std::filesystem::path> temporary =
      writeTemporary(target, text, inherited, error);
  if (!temporary) return WriteResult::Failed;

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
      error = errorText(errno);
      removeFile(*temporary);
      return WriteResult::Failed;
    }
  }
  if (!placed) placed = ::rename(temporary->c_str(), target.c_str()) == 0;
  const int reason = errno;
  if (!placed || linked) removeFile(*temporary);
  if (!placed) {
    error = errorText(reason);
    return WriteResult::Failed;
  }
  flushDirectory(directoryOf(target));
  return WriteResult::Written;
}

std::optional<std::string> whyNotWritable(const std::filesystem::path& path) {
  const std::filesystem::path target = followedLinks(path);
  struct stat old {};
  const bool exists = ::stat(target.c_str(), &old) == 0;
  if (!exists && errno != ENOENT) return errorText(errno);
  if (exists && S_ISDIR(old.st_mode)) return errorText(EISDIR);
  if (exists && ::access(target.c_str(), W_OK) != 0) return errorText(errno);
  // A device, a pipe or a file written where it stands needs no new file.
  if (exists && (!S_ISREG(old.st_mode) || !replaceable(old, directoryOf(target)))) {
    return std::nullopt;
  }
  return madeAndRemoved(target);
}

#endif

}  // namespace tolvek_sim
