// LockedFile on Linux: flock on the file itself, taken again when a writer replaced it.
#include "tolvek-sim/platform/LockedFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "tolvek-sim/platform/ReadTextFile.h"

namespace tolvek_sim {

LockedFile::LockedFile(const std::filesystem::path& path, std::chrono::milliseconds longestWait,
                       std::function<void()> onLongWait) {
  BoundedWait wait(longestWait, std::move(onLongWait));
  while (true) {
    descriptor_ = openToRead(path);
    if (descriptor_ < 0) {
      if (errno != ENOENT) {
        exists_ = true;
        readFailure_ = openFailure(path, errno);
      }
      return;
    }
    // What is no regular file is no file to lock or read: a FIFO, a device without end.
    if (Expected<> regular = checkRegularFile(descriptor_); !regular) {
      exists_ = true;
      readFailure_ = regular.failure();
      return;
    }
    // Only another's lock is waited for: on a file system without locks the file is read
    // unlocked.
    while (flock(descriptor_, LOCK_EX | LOCK_NB) != 0 && (errno == EINTR || errno == EWOULDBLOCK)) {
      if (errno == EWOULDBLOCK && !wait.pause()) {
        lockFailure_ = lockFailureOf(wait);
        ::close(descriptor_);
        descriptor_ = -1;
        exists_ = true;
        return;
      }
    }
    struct stat locked {};
    struct stat named {};
    if (fstat(descriptor_, &locked) == 0 && ::stat(path.c_str(), &named) == 0 &&
        locked.st_dev == named.st_dev && locked.st_ino == named.st_ino) {
      break;
    }
    // Replaced or removed while this run waited: the lock held is on a file gone.
    ::close(descriptor_);
  }
  exists_ = true;
  read(descriptor_);
}

LockedFile::~LockedFile() {
  if (descriptor_ >= 0) ::close(descriptor_);
}

}  // namespace tolvek_sim
