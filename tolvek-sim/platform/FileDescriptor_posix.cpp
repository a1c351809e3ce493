// File descriptors and processes on Linux, through the system's calls.
#include "tolvek-sim/platform/FileDescriptor.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace tolvek_sim {

// Passes each request straight to one system call and leaves -1 and errno as the system set them,
// so retrying after EINTR or a short write falls to callers such as writeAll.
int openForWriting(const std::filesystem::path& path, OpenMode mode, unsigned permissions) {
  const int flags = mode == OpenMode::Existing  ? 0
                    : mode == OpenMode::Emptied ? O_CREAT | O_TRUNC
                                                : O_CREAT | O_EXCL;
  // O_CLOEXEC keeps the descriptor from leaking into programs this process later executes.
  return ::open(path.c_str(), O_WRONLY | O_CLOEXEC | flags, static_cast<mode_t>(permissions));
}

long writeSome(int descriptor, std::string_view text) {
  return ::write(descriptor, text.data(), text.size());
}

long readSome(int descriptor, char* buffer, std::size_t size) {
  return ::read(descriptor, buffer, size);
}
bool flushToDisk(int descriptor) { return fsync(descriptor) == 0; }
bool closeDescriptor(int descriptor) { return ::close(descriptor) == 0; }
bool descriptorOpen(int descriptor) { return fcntl(descriptor, F_GETFD) != -1; }
int openEmptyDevice(int descriptor) {
  return ::open("/dev/null", descriptor == 0 ? O_RDONLY : O_WRONLY);
}
void removeFile(const std::filesystem::path& path) { ::unlink(path.c_str()); }
int processId() { return getpid(); }

// Signal 0 delivers nothing and only checks the target: EPERM means the process exists but may not
// be signalled, so it counts as running, while ESRCH gives false.
bool processRunning(int process) { return ::kill(process, 0) == 0 || errno == EPERM; }

}  // namespace tolvek_sim
