/*
 * Opens the file a path names, makes sure it is a regular one, reads at most its first
 * kLibraryStartBytes bytes and hands them, with the full file size, to the format check:
 * peStartProblem on Windows, elfStartProblem elsewhere. A step that fails returns its own sentence
 * at once, so the later steps can count on the earlier ones. The open file sits in a small holder
 * that closes it on whichever return is taken. Once it is open, its kind, size and bytes are asked
 * of the open file, not of the path again.
 */
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string>

#include "support/SystemError.h"
#include "testhost/loader/LibraryFile.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace testhost {

namespace {

/// The system's text for an error, starting in lower case, to follow a colon.
std::string lowerFirst(std::string text) {
  // Compared as plain ASCII, so the locale plays no part: "Permission denied" becomes "permission
  // denied", while empty text or another first byte stays as it is.
  if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z')
    text[0] = static_cast<char>(text[0] - 'A' + 'a');
  return text;
}

#if defined(_WIN32)

/// A handle closed when the object goes.
class Handle {
 public:
  explicit Handle(HANDLE handle) : handle_(handle) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() {
    // CreateFileW reports failure with INVALID_HANDLE_VALUE, not with null.
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

#else

/// A file descriptor closed when the object goes.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  // A copy would close the same number a second time, when it might already belong to another
  // file.
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    // 0 is a valid descriptor; a failed open gives -1.
    if (fd_ >= 0) close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

/// What a file of `mode` is when it is no regular file, or null when it is one.
const char* notRegular(mode_t mode) {
  if (S_ISREG(mode)) return nullptr;
  if (S_ISDIR(mode)) return "it is a folder";
  if (S_ISFIFO(mode)) return "it is a FIFO";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "it is a device";
  if (S_ISSOCK(mode)) return "it is a socket";
  return "it is no regular file";
}

#endif

}  // namespace

std::optional<std::string> libraryFileProblem(const std::filesystem::path& path) {
#if defined(_WIN32)
  // Backup semantics open a folder too, to be named as one.
  const Handle file(CreateFileW(path.c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (file.get() == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
      return "there is no such file";
    }
    return "it cannot be opened: " + lowerFirst(support::lastWindowsErrorText());
  }
  switch (GetFileType(file.get())) {
    case FILE_TYPE_DISK:
      break;
    case FILE_TYPE_CHAR:
      return "it is a device";
    case FILE_TYPE_PIPE:
      return "it is a pipe";
    default:
      return "it is no regular file";
  }
  BY_HANDLE_FILE_INFORMATION information;
  if (!GetFileInformationByHandle(file.get(), &information)) {
    return "its kind cannot be read: " + lowerFirst(support::lastWindowsErrorText());
  }
  if ((information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return "it is a folder";
  const std::uint64_t size =
      std::uint64_t{information.nFileSizeHigh} << 32 | information.nFileSizeLow;
  std::string start(static_cast<std::size_t>(std::min<std::uint64_t>(size, kLibraryStartBytes)),
                    '\0');
  DWORD got = 0;
  if (!start.empty() &&
      (!ReadFile(file.get(), start.data(), static_cast<DWORD>(start.size()), &got, nullptr) ||
       got != start.size())) {
    return "it cannot be read: " + lowerFirst(support::lastWindowsErrorText());
  }
  return peStartProblem(start, size);
#else
  // Opened without blocking, so that a FIFO is named as one instead of waiting for a writer.
  const Descriptor file(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (file.get() < 0) {
    // Kept at once, as the stat below may overwrite errno and the last message needs the reason
    // open gave.
    const int error = errno;
    struct stat status {};
    if (error == ENOENT || error == ENOTDIR) return "there is no such file";
    // Some kinds cannot be opened at all, as a socket, but stat needs no open and can still name
    // them. A regular file goes on to the open's own error.
    if (stat(path.c_str(), &status) == 0 && notRegular(status.st_mode)) {
      return notRegular(status.st_mode);
    }
    return "it cannot be opened: " + lowerFirst(support::errorText(error));
  }
  struct stat status {};
  if (fstat(file.get(), &status) != 0) {
    return "its kind cannot be read: " + lowerFirst(support::errorText(errno));
  }
  if (const char* kind = notRegular(status.st_mode)) return kind;
  const auto size = static_cast<std::uint64_t>(status.st_size);
  std::string start(static_cast<std::size_t>(std::min<std::uint64_t>(size, kLibraryStartBytes)),
                    '\0');
  // pread may give less than asked: of 4096 bytes wanted, a first read of 1000 leaves 3096 to ask
  // for at offset 1000. An empty file skips the loop, and elfStartProblem reports it.
  for (std::size_t done = 0; done < start.size();) {
    const ssize_t got =
        pread(file.get(), start.data() + done, start.size() - done, static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return "it cannot be read: " + lowerFirst(support::errorText(errno));
    // The size came from fstat, so an end before it means the file shrank meanwhile; without this
    // return the loop would never finish.
    if (got == 0) return "it cannot be read: it ended early";
    done += static_cast<std::size_t>(got);
  }
  return elfStartProblem(start, size);
#endif
}

}  // namespace testhost
