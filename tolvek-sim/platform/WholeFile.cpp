#include "tolvek-sim/platform/WholeFile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <optional>
#include <system_error>

#include "testhost/SystemError.h"
#include "tolvek-sim/platform/FileDescriptor.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tolvek_sim {

namespace {

using testhost::errorText;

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

/// How many links in a row followedLinks follows, as the system does.
constexpr int kMostLinks = 40;

/// How many names a run tries for its temporary file before it gives up.
constexpr int kTemporaryNames = 100;

#if !defined(_WIN32)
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
  bool fine = writeAll(descriptor, text);
  int reason = errno;
  if (!closeDescriptor(descriptor) && fine) {
    fine = false;
    reason = errno;
  }
  if (fine) return WriteResult::Written;
  error = errorText(reason);
  return WriteResult::Failed;
}

/// Writes `text` to a new temporary file beside `target` with the permission bits `mode`,
/// flushed to disk; its path, or nothing with `error` set.
std::optional<std::filesystem::path> writeTemporary(const std::filesystem::path& target,
                                                    std::string_view text, unsigned mode,
                                                    bool exactMode, std::string& error) {
  std::filesystem::path temporary;
  int descriptor = -1;
  for (int attempt = 0; descriptor < 0; ++attempt) {
    temporary = temporaryName(target);
    descriptor = openForWriting(temporary, OpenMode::CreateNew, mode);
    if (descriptor < 0 && (errno != EEXIST || attempt == kTemporaryNames)) {
      error = errorText(errno);
      return std::nullopt;
    }
  }
#if defined(_WIN32)
  static_cast<void>(exactMode);
  bool fine = writeAll(descriptor, text) && flushToDisk(descriptor);
#else
  // The creation mask has taken bits away; the old file's bits come back exactly.
  bool fine = (!exactMode || fchmod(descriptor, static_cast<mode_t>(mode)) == 0) &&
              writeAll(descriptor, text) && flushToDisk(descriptor);
#endif
  int reason = errno;
  if (!closeDescriptor(descriptor) && fine) {
    fine = false;
    reason = errno;
  }
  if (fine) return temporary;
  removeFile(temporary);
  error = errorText(reason);
  return std::nullopt;
}

}  // namespace

std::filesystem::path followedLinks(const std::filesystem::path& path) {
  std::error_code status;
  std::filesystem::path target = std::filesystem::canonical(path, status);
  if (!status) return target;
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
      writeTemporary(target, text, 0, false, error);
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
  error = testhost::lastWindowsErrorText();
  removeFile(*temporary);
  if (code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS) return WriteResult::Exists;
  return WriteResult::Failed;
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
  const unsigned mode = exists ? (old.st_mode & 07777) : 0666;
  const std::optional<std::filesystem::path> temporary =
      writeTemporary(target, text, mode, exists, error);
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

#endif

}  // namespace tolvek_sim
