// Opening a file to read and telling what it is, on Windows through its C runtime.
#include "tolvek-sim/platform/ReadTextFile.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>

#include "support/SystemError.h"

namespace tolvek_sim {

int openToRead(const std::filesystem::path& path) {
  return _wopen(path.c_str(), _O_RDONLY | _O_BINARY);
}

Expected<> checkRegularFile(int descriptor) {
  struct _stat64 file {};
  if (_fstat64(descriptor, &file) != 0) return Failure{support::errorText(errno)};
  if ((file.st_mode & _S_IFMT) == _S_IFDIR) return Failure{"it is a folder"};
  if ((file.st_mode & _S_IFMT) == _S_IFIFO) return Failure{"it is a pipe"};
  if ((file.st_mode & _S_IFMT) != _S_IFREG) return Failure{"it is a device"};
  return {};
}

}  // namespace tolvek_sim
