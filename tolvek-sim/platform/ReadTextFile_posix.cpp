// Opening a file to read without waiting and telling what it is, on Linux.
#include "tolvek-sim/platform/ReadTextFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "support/SystemError.h"

namespace tolvek_sim {

int openToRead(const std::filesystem::path& path) {
  // Without waiting: opening a FIFO for reading would wait for a writer.
  return ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
}

Expected<> checkRegularFile(int descriptor) {
  struct stat file {};
  if (fstat(descriptor, &file) != 0) return Failure{support::errorText(errno)};
  if (S_ISDIR(file.st_mode)) return Failure{"it is a folder"};
  if (S_ISFIFO(file.st_mode)) return Failure{"it is a FIFO"};
  if (S_ISSOCK(file.st_mode)) return Failure{"it is a socket"};
  if (!S_ISREG(file.st_mode)) return Failure{"it is a device"};
  return {};
}

}  // namespace tolvek_sim
