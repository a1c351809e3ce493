// File descriptors and processes on Windows, through its C runtime and the Win32 API.
#include "tolvek-sim/platform/FileDescriptor.h"

#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#include <windows.h>

#include <algorithm>

namespace tolvek_sim {

// Works on the C runtime's descriptors and turns to Win32 only to ask about a process; the
// permissions go unused, as a created file is made readable and writable.
int openForWriting(const std::filesystem::path& path, OpenMode mode, unsigned) {
  const int flags = mode == OpenMode::Existing  ? 0
                    : mode == OpenMode::Emptied ? _O_CREAT | _O_TRUNC
                                                : _O_CREAT | _O_EXCL;
  return _wopen(path.c_str(), _O_WRONLY | _O_BINARY | flags, _S_IREAD | _S_IWRITE);
}

long writeSome(int descriptor, std::string_view text) {
  // _write returns an int, so a request is capped at 1 << 30 bytes: writeAll sends a 3 GiB text in
  // at least three calls.
  return _write(descriptor, text.data(),
                static_cast<unsigned>(std::min<std::size_t>(text.size(), 1 << 30)));
}

long readSome(int descriptor, char* buffer, std::size_t size) {
  return _read(descriptor, buffer, static_cast<unsigned>(std::min<std::size_t>(size, 1 << 30)));
}
bool flushToDisk(int descriptor) { return _commit(descriptor) == 0; }
bool closeDescriptor(int descriptor) { return _close(descriptor) == 0; }
bool descriptorOpen(int descriptor) { return _get_osfhandle(descriptor) >= 0; }
int openEmptyDevice(int descriptor) {
  return _open("NUL", descriptor == 0 ? _O_RDONLY : _O_WRONLY);
}
void removeFile(const std::filesystem::path& path) { _wunlink(path.c_str()); }
int processId() { return _getpid(); }

bool processRunning(int process) {
  const HANDLE handle = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(process));
  // OpenProcess gives ERROR_INVALID_PARAMETER for an id no process has; another failure, such as
  // access denied, counts as running.
  if (handle == nullptr) return GetLastError() != ERROR_INVALID_PARAMETER;
  // An ended process can still be opened while a handle to it remains, but its handle is
  // signalled, so only a timeout means running.
  const bool running = WaitForSingleObject(handle, 0) == WAIT_TIMEOUT;
  CloseHandle(handle);
  return running;
}

}  // namespace tolvek_sim
