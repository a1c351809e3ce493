// A file opened without waiting, looked at, then read whole, each refusal in a person's words.
#include "tolvek-sim/platform/ReadTextFile.h"

#include <cerrno>
#include <system_error>

#include "support/SystemError.h"
#include "tolvek-sim/platform/FileDescriptor.h"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tolvek_sim {

namespace {

std::string sizeText(std::size_t bytes) {
  if (bytes % (std::size_t{1} << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
  return std::to_string(bytes) + " bytes";
}

}  // namespace

#if defined(_WIN32)
int openToRead(const std::filesystem::path& path) {
  return _wopen(path.c_str(), _O_RDONLY | _O_BINARY);
}
#else
int openToRead(const std::filesystem::path& path) {
  // Without waiting: opening a FIFO for reading would wait for a writer.
  return ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
}
#endif

std::string openFailure(const std::filesystem::path& path, int error) {
  if (error == ENOENT) return "there is no such file";
  // Windows refuses to open a folder as a file with EACCES.
  std::error_code status;
  if (error == EISDIR || std::filesystem::is_directory(path, status)) return "it is a folder";
  return support::errorText(error);
}

std::optional<std::string> notARegularFile(int descriptor) {
#if defined(_WIN32)
  struct _stat64 file {};
  if (_fstat64(descriptor, &file) != 0) return support::errorText(errno);
  if ((file.st_mode & _S_IFMT) == _S_IFDIR) return "it is a folder";
  if ((file.st_mode & _S_IFMT) == _S_IFIFO) return "it is a pipe";
  if ((file.st_mode & _S_IFMT) != _S_IFREG) return "it is a device";
#else
  struct stat file {};
  if (fstat(descriptor, &file) != 0) return support::errorText(errno);
  if (S_ISDIR(file.st_mode)) return "it is a folder";
  if (S_ISFIFO(file.st_mode)) return "it is a FIFO";
  if (S_ISSOCK(file.st_mode)) return "it is a socket";
  if (!S_ISREG(file.st_mode)) return "it is a device";
#endif
  return std::nullopt;
}

std::optional<std::string> readOpenTextFile(int descriptor, std::string& text,
                                            std::size_t mostBytes) {
  std::optional<std::string> problem = notARegularFile(descriptor);
  text.clear();
  char buffer[1 << 16];
  while (!problem) {
    const long count = readSome(descriptor, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) {
      problem = support::errorText(errno);
    } else if (count == 0) {
      break;
    } else if (text.size() + static_cast<std::size_t>(count) > mostBytes) {
      problem = "it is larger than " + sizeText(mostBytes);
    } else {
      text.append(buffer, static_cast<std::size_t>(count));
    }
  }
  if (problem) text.clear();
  return problem;
}

std::optional<std::string> readTextFile(const std::filesystem::path& path, std::string& text,
                                        std::size_t mostBytes) {
  const int descriptor = openToRead(path);
  if (descriptor < 0) {
    text.clear();
    return openFailure(path, errno);
  }
  std::optional<std::string> problem = readOpenTextFile(descriptor, text, mostBytes);
  closeDescriptor(descriptor);
  return problem;
}

}  // namespace tolvek_sim
