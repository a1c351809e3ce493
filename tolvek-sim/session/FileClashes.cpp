// A file's identity on each system, its device and number or its handle's, and paths resolved.
#include "tolvek-sim/session/FileClashes.h"

#include <algorithm>
#include <cerrno>
#include <cwctype>
#include <system_error>

#include "support/SystemError.h"
#include "tolvek-sim/platform/WriteWholeFile.h"

#if defined(_WIN32)
#include <io.h>
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace tolvek_sim {

namespace {

/// `path` made absolute, its links followed and its names normalised.
std::filesystem::path resolvedPath(const std::filesystem::path& path) {
  std::error_code status;
  std::filesystem::path absolute = std::filesystem::absolute(path, status);
  // If the path cannot be made absolute, it is used as given, so the comparison still has
  // something to go by.
  if (status) absolute = path;
  // Links are followed before the names are normalised. The other way round, "link/../a" would
  // become "a" beside the link, although the system looks for it beside the folder that the link
  // leads to.
  return followedLinks(absolute).lexically_normal();
}

bool samePath(const std::filesystem::path& a, const std::filesystem::path& b) {
#if defined(_WIN32)
  const std::wstring x = a.wstring();
  const std::wstring y = b.wstring();
  // Case is ignored here, so "Out.svg" and "out.svg" are one path. Passing both ends makes paths
  // of different lengths unequal instead of reading past the shorter one.
  return std::equal(x.begin(), x.end(), y.begin(), y.end(),
                    [](wchar_t p, wchar_t q) { return std::towlower(p) == std::towlower(q); });
#else
  return a == b;
#endif
}

/// "the trace "t.jsonl"", or the role alone for what has no path.
std::string named(const RunFile& file) {
  if (file.path.empty()) return file.role;
  return file.role + " \"" + file.path.string() + "\"";
}

}  // namespace

#if defined(_WIN32)

namespace {

/// What the open `handle` is; Unknown with the error when it cannot be told.
FileClashes::Identity identityOfHandle(HANDLE handle) {
  FileClashes::Identity identity;
  // Only a disk file goes on to get a volume and an index; for the other types the kind alone is
  // set. Windows reports sockets as pipes, so they come out as Fifo here.
  const DWORD type = GetFileType(handle);
  if (type == FILE_TYPE_CHAR) {
    identity.kind = FileClashes::Identity::Kind::Device;
  } else if (type == FILE_TYPE_PIPE) {
    identity.kind = FileClashes::Identity::Kind::Fifo;
  } else if (type != FILE_TYPE_DISK) {
    identity.kind = FileClashes::Identity::Kind::Device;
  } else {
    BY_HANDLE_FILE_INFORMATION information{};
    if (GetFileInformationByHandle(handle, &information) == 0) {
      identity.kind = FileClashes::Identity::Kind::Unknown;
      identity.error = EIO;
      return identity;
    }
    identity.kind = (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0
                        ? FileClashes::Identity::Kind::Folder
                        : FileClashes::Identity::Kind::Regular;
    identity.device = information.dwVolumeSerialNumber;
    // The two 32-bit halves make one 64-bit number: high 1 and low 2 give 4294967298. The high
    // half is widened first, since shifting a 32-bit value by 32 is undefined.
    identity.inode = (std::uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow;
  }
  return identity;
}

}  // namespace

FileClashes::Identity FileClashes::identityOf(const std::filesystem::path& path) {
  Identity identity;
  // Access 0 asks for the file's attributes only, and sharing everything lets others go on
  // reading, writing or deleting it. FILE_FLAG_BACKUP_SEMANTICS is needed to open a folder, which
  // could not be told as one otherwise.
  const HANDLE handle =
      CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    // A file or folder that is not there is no error, as an output may yet be made; the identity
    // keeps its default kind.
    if (code != ERROR_FILE_NOT_FOUND && code != ERROR_PATH_NOT_FOUND) {
      identity.kind = Identity::Kind::Unknown;
      identity.error = code == ERROR_ACCESS_DENIED ? EACCES : EIO;
    }
  } else {
    identity = identityOfHandle(handle);
    CloseHandle(handle);
  }
  // Set last, because the assignment from identityOfHandle replaces the whole identity. A missing
  // file gets its path too, the only thing it can be compared by.
  identity.resolved = resolvedPath(path);
  return identity;
}

FileClashes::Identity FileClashes::identityOfOpen(int descriptor) {
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
  if (handle == INVALID_HANDLE_VALUE) return {};
  return identityOfHandle(handle);
}

#else

namespace {

/// What `file`, as stat tells it, is.
FileClashes::Identity identityOfStatus(const struct stat& file) {
  using Kind = FileClashes::Identity::Kind;
  FileClashes::Identity identity;
  // What none of these tests match, such as character and block devices, counts as a Device.
  identity.kind = S_ISREG(file.st_mode) ? Kind::Regular
                  : S_ISDIR(file.st_mode) ? Kind::Folder
                  : S_ISFIFO(file.st_mode) ? Kind::Fifo
                  : S_ISSOCK(file.st_mode) ? Kind::Socket
                                           : Kind::Device;
  identity.device = static_cast<std::uint64_t>(file.st_dev);
  identity.inode = static_cast<std::uint64_t>(file.st_ino);
  return identity;
}

}  // namespace

FileClashes::Identity FileClashes::identityOf(const std::filesystem::path& path) {
  Identity identity;
  struct stat file {};
  // stat follows links, so a link and its target give the same device and inode.
  if (::stat(path.c_str(), &file) == 0) {
    identity = identityOfStatus(file);
  } else if (errno != ENOENT && errno != ENOTDIR) {
    // What is under a file that is no folder is as missing as what is not there.
    identity.kind = Identity::Kind::Unknown;
    identity.error = errno;
  }
  // Filled in after the assignment above, which would wipe it. It is set for missing and
  // unreadable files as well, for clashOf to compare.
  identity.resolved = resolvedPath(path);
  return identity;
}

FileClashes::Identity FileClashes::identityOfOpen(int descriptor) {
  struct stat file {};
  // A descriptor that cannot be looked at gives a default identity, whose resolved path is empty,
  // so clashOf finds no clash for it.
  if (fstat(descriptor, &file) != 0) return {};
  return identityOfStatus(file);
}

#endif

std::optional<std::string> FileClashes::unusable(const RunFile& file, const Identity& identity) {
  // The kind is checked first, so a folder or a missing parent folder gets its own message rather
  // than the system's reason for a failed write.
  if (std::optional<std::string> problem = unusableKind(file, identity)) return problem;
  // An output is written as it will be at its time: it must be writable now, as well as
  // there. The settings file is read first and written only when this run changed it.
  if (!file.written || file.fileOnly || file.path.empty()) return std::nullopt;
  if (const Expected<> writable = checkWritable(file.path); !writable) {
    return "cannot write " + named(file) + ": " + writable.reason();
  }
  return std::nullopt;
}

std::optional<std::string> FileClashes::unusableKind(const RunFile& file,
                                                     const Identity& identity) {
  using Kind = Identity::Kind;
  // A file that is only read and may be something other than a file is not judged here at all, not
  // even when it is missing.
  if (!file.written && !file.fileOnly) return std::nullopt;
  switch (identity.kind) {
    case Kind::Regular:
      return std::nullopt;
    case Kind::Unknown:
      return named(file) + " cannot be looked at: " + support::errorText(identity.error);
    case Kind::Folder:
      return named(file) + " is a folder";
    case Kind::Missing:
      break;
    default:
      // FIFOs, sockets and devices come here. They pass unless the file has to be a real one, so
      // an output to /dev/null is taken.
      if (!file.fileOnly) return std::nullopt;
      return named(file) + " is " +
             (identity.kind == Kind::Fifo     ? "a FIFO"
              : identity.kind == Kind::Socket ? "a socket"
                                              : "a device") +
             ", not a file";
  }
  // Only a missing file gets this far. One that is merely read is no problem here, and without a
  // resolved path there is no folder to look at.
  if (!file.written || identity.resolved.empty()) return std::nullopt;
  // What is made there needs its folder.
  const std::filesystem::path folder = identity.resolved.parent_path();
  std::error_code status;
  const std::filesystem::file_status kind = std::filesystem::status(folder, status);
  if (std::filesystem::is_directory(kind)) return std::nullopt;
  // Named as given, unless a link leads elsewhere.
  std::error_code linkStatus;
  const bool linked =
      std::filesystem::is_symlink(std::filesystem::symlink_status(file.path, linkStatus));
  // For "out/t.svg" the message names "out", as the user typed it. If t.svg is a link into another
  // folder, it names that folder, since the one typed may well exist.
  const std::string shown = (linked ? folder : file.path.parent_path()).string();
  const std::string where = named(file) + " cannot be written: ";
  if (!std::filesystem::exists(kind)) return where + "there is no folder \"" + shown + "\"";
  if (status) return where + "its folder \"" + shown + "\": " + status.message();
  return where + "\"" + shown + "\" is no folder";
}

// Compares `file` with each file held so far and names the first that is the same. Folders, FIFOs,
// sockets and devices match nothing, so two outputs may share one device.
std::optional<std::string> FileClashes::clashOf(const RunFile& file,
                                                const Identity& identity) const {
  using Kind = Identity::Kind;
  const auto plain = [](const Identity& i) {
    // These have no device and inode to go by, so their paths are compared instead.
    return i.kind == Kind::Missing || i.kind == Kind::Unknown;
  };
  for (const Held& held : held_) {
    // Two files that are only read may be the same one; a clash needs at least one that is
    // written.
    if (!held.file.written && !file.written) continue;
    const Identity& other = held.identity;
    bool same = false;
    if (identity.kind == Kind::Regular && other.kind == Kind::Regular) {
      // Two names of one file, such as hard links, are caught here although their paths differ.
      // The device has to match as well, since inode numbers repeat from one file system to
      // another.
      same = identity.device == other.device && identity.inode == other.inode;
    } else if ((identity.kind == Kind::Regular || plain(identity)) &&
               (other.kind == Kind::Regular || plain(other)) && !identity.resolved.empty() &&
               !other.resolved.empty()) {
      // Two outputs that do not exist yet can only be told apart by path: "a.txt" and "./a.txt"
      // both resolve to the same absolute name. Files claimed by descriptor have no path and are
      // left out by the tests above.
      same = samePath(identity.resolved, other.resolved);
    }
    if (same)
      return named(held.file) + " and " + named(file) +
             " are one file; each output needs a file of its own";
  }
  return std::nullopt;
}

// Makes the same tests as claim() but holds nothing, so a later file is not compared with this
// one.
std::optional<std::string> FileClashes::check(const RunFile& file) const {
  const Identity identity = identityOf(file.path);
  if (std::optional<std::string> problem = unusable(file, identity)) return problem;
  return clashOf(file, identity);
}

// Leaves out whether the file can be used and asks only if it is one of those held.
std::optional<std::string> FileClashes::clash(const RunFile& file) const {
  return clashOf(file, identityOf(file.path));
}

std::optional<std::string> FileClashes::claim(const RunFile& file) {
  Identity identity = identityOf(file.path);
  if (std::optional<std::string> problem = unusable(file, identity)) return problem;
  if (std::optional<std::string> problem = clashOf(file, identity)) return problem;
  // Held only after both tests pass, so a refused file leaves the list as it was. The identity is
  // moved last, once nothing here needs it any more.
  held_.push_back({file, std::move(identity)});
  return std::nullopt;
}

std::optional<std::string> FileClashes::claimOpen(int descriptor, const std::string& role,
                                                  bool written) {
  // The empty path makes messages show the role alone. What is open already is not tested for use,
  // only for a clash, and that by device and inode, so only a regular file can clash.
  const RunFile file{role, {}, written, false};
  Identity identity = identityOfOpen(descriptor);
  if (std::optional<std::string> problem = clashOf(file, identity)) return problem;
  held_.push_back({file, std::move(identity)});
  return std::nullopt;
}

}  // namespace tolvek_sim
