// A library file's check on Linux: what the path names, and the start of an ELF file read.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string>

#include "support/SystemError.h"
#include "testhost/loader/ClosedAtEnd.h"
#include "testhost/loader/LibraryFile.h"

namespace testhost {

namespace {

/// What a file of `mode` is when it is no regular file, or null when it is one.
const char* notRegular(mode_t mode) {
  if (S_ISREG(mode)) return nullptr;
  if (S_ISDIR(mode)) return "it is a folder";
  if (S_ISFIFO(mode)) return "it is a FIFO";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "it is a device";
  if (S_ISSOCK(mode)) return "it is a socket";
  return "it is no regular file";
}

}  // namespace

std::optional<std::string> libraryFileProblem(const std::filesystem::path& path) {
  // Opened without blocking, so that a FIFO is named as one instead of waiting for a writer.
  const ClosedAtEnd file(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC), -1,
                         [](int descriptor) { close(descriptor); });
  if (file.none()) {
    const int error = errno;
    struct stat status {};
    if (error == ENOENT || error == ENOTDIR) return "there is no such file";
    if (stat(path.c_str(), &status) == 0 && notRegular(status.st_mode)) {
      return notRegular(status.st_mode);
    }
    return "it cannot be opened: " + support::lowerFirst(support::errorText(error));
  }
  struct stat status {};
  if (fstat(file.get(), &status) != 0) {
    return "its kind cannot be read: " + support::lowerFirst(support::errorText(errno));
  }
  if (const char* kind = notRegular(status.st_mode)) return kind;
  const auto size = static_cast<std::uint64_t>(status.st_size);
  std::string start(static_cast<std::size_t>(std::min<std::uint64_t>(size, kLibraryStartBytes)),
                    '\0');
  for (std::size_t done = 0; done < start.size();) {
    const ssize_t got =
        pread(file.get(), start.data() + done, start.size() - done, static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return "it cannot be read: " + support::lowerFirst(support::errorText(errno));
    if (got == 0) return "it cannot be read: it ended early";
    done += static_cast<std::size_t>(got);
  }
  return elfStartProblem(start, size);
}

}  // namespace testhost
