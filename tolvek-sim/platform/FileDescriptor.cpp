// The descriptor calls on each system: POSIX's on Linux, the C runtime's and Win32's on Windows.
#include "tolvek-sim/platform/FileDescriptor.h"

#include <algorithm>
#include <cerrno>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
#endif

namespace tolvek_sim {

#if defined(_WIN32)

int openForWriting(const std::filesystem::path& path, OpenMode mode, unsigned) {
  const int flags = mode == OpenMode::Existing  ? 0
                    : mode == OpenMode::Emptied ? _O_CREAT | _O_TRUNC
                                                : _O_CREAT | _O_EXCL;
  return _wopen(path.c_str(), _O_WRONLY | _O_BINARY | flags, _S_IREAD | _S_IWRITE);
}

namespace {
/// One write of as much of `text` as the system takes: the bytes written, or -1.
long writeSome(int descriptor, std::string_view text) {
  return _write(descriptor, text.data(),
                static_cast<unsigned>(std::min<std::size_t>(text.size(), 1 << 30)));
}
}  // namespace

long readSome(int descriptor, char* buffer, std::size_t size) {
  return _read(descriptor, buffer, static_cast<unsigned>(std::min<std::size_t>(size, 1 << 30)));
}
bool flushToDisk(int descriptor) { return _commit(descriptor) == 0; }
bool closeDescriptor(int descriptor) { return _close(descriptor) == 0; }
void removeFile(const std::filesystem::path& path) { _wunlink(path.c_str()); }
int processId() { return _getpid(); }

bool processRunning(int process) {
  const HANDLE handle = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(process));
  if (handle == nullptr) return GetLastError() != ERROR_INVALID_PARAMETER;
  const bool running = WaitForSingleObject(handle, 0) == WAIT_TIMEOUT;
  CloseHandle(handle);
  return running;
}

#else

int openForWriting(const std::filesystem::path& path, OpenMode mode, unsigned permissions) {
  const int flags = mode == OpenMode::Existing  ? 0
                    : mode == OpenMode::Emptied ? O_CREAT | O_TRUNC
                                                : O_CREAT | O_EXCL;
  return ::open(path.c_str(), O_WRONLY | O_CLOEXEC | flags, static_cast<mode_t>(permissions));
}

namespace {
/// One write of as much of `text` as the system takes: the bytes written, or -1.
long writeSome(int descriptor, std::string_view text) {
  return ::write(descriptor, text.data(), text.size());
}
}  // namespace

long readSome(int descriptor, char* buffer, std::size_t size) {
  return ::read(descriptor, buffer, size);
}
bool flushToDisk(int descriptor) { return fsync(descriptor) == 0; }
bool closeDescriptor(int descriptor) { return ::close(descriptor) == 0; }
void removeFile(const std::filesystem::path& path) { ::unlink(path.c_str()); }
int processId() { return getpid(); }

bool processRunning(int process) { return ::kill(process, 0) == 0 || errno == EPERM; }

#endif

bool writeAll(int descriptor, std::string_view text) {
  while (!text.empty()) {
    const long written = writeSome(descriptor, text);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      if (written == 0) errno = EIO;
      return false;
    }
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace tolvek_sim
