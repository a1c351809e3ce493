// The file's lock: flock on the file the path still names on Linux, a named mutex on Windows.
#include "tolvek-sim/platform/LockedFile.h"

#include <cerrno>
#include <cstdint>
#include <system_error>
#include <utility>

#include "tolvek-sim/platform/ReadTextFile.h"
#include "tolvek-sim/platform/StopSignals.h"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#include <cwctype>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tolvek_sim {

namespace {

/// Why `wait` ended without the lock, in a person's words.
std::string lockFailureOf(const BoundedWait& wait) {
  if (wait.stoppedBy() != 0) {
    return std::string("the wait for its lock was stopped by ") + stopName(wait.stoppedBy());
  }
  const auto time = wait.limit().count();
  return "another run held its lock for " +
         (time % 1000 == 0 ? std::to_string(time / 1000) + " s" : std::to_string(time) + " ms");
}

#if defined(_WIN32)
/// The mutex name for a file: its full path, letter case aside, hashed (FNV-1a), since a
/// name may not hold the path's backslashes.
std::wstring mutexName(const std::filesystem::path& path) {
  std::error_code status;
  std::filesystem::path full = std::filesystem::weakly_canonical(path, status);
  if (status) full = std::filesystem::absolute(path, status);
  std::uint64_t hash = 14695981039346656037ull;
  for (const wchar_t c : full.wstring()) {
    hash = (hash ^ static_cast<std::uint64_t>(std::towlower(c))) * 1099511628211ull;
  }
  wchar_t digits[17];
  for (int i = 15; i >= 0; --i, hash >>= 4) digits[i] = L"0123456789abcdef"[hash & 15];
  digits[16] = 0;
  return std::wstring(L"Local\\tolvek-sim-file-") + digits;
}
#endif

}  // namespace

#if defined(_WIN32)

LockedFile::LockedFile(const std::filesystem::path& path, std::chrono::milliseconds longestWait,
                       std::function<void()> onLongWait) {
  mutex_ = CreateMutexW(nullptr, FALSE, mutexName(path).c_str());
  BoundedWait wait(longestWait, std::move(onLongWait));
  // An abandoned mutex (its holder ended without letting go) is taken over as it is.
  while (mutex_ != nullptr && WaitForSingleObject(mutex_, 0) == WAIT_TIMEOUT) {
    if (!wait.pause()) {
      lockFailure_ = lockFailureOf(wait);
      CloseHandle(mutex_);
      mutex_ = nullptr;
      return;
    }
  }
  const int descriptor = openToRead(path);
  if (descriptor < 0) {
    if (errno != ENOENT) {
      exists_ = true;
      error_ = openFailure(path, errno);
    }
    return;
  }
  exists_ = true;
  error_ = readOpenTextFile(descriptor, text_).value_or("");
  _close(descriptor);
}

LockedFile::~LockedFile() {
  if (mutex_ == nullptr) return;
  ReleaseMutex(mutex_);
  CloseHandle(mutex_);
}

#else

LockedFile::LockedFile(const std::filesystem::path& path, std::chrono::milliseconds longestWait,
                       std::function<void()> onLongWait) {
  BoundedWait wait(longestWait, std::move(onLongWait));
  while (true) {
    descriptor_ = openToRead(path);
    if (descriptor_ < 0) {
      if (errno != ENOENT) {
        exists_ = true;
        error_ = openFailure(path, errno);
      }
      return;
    }
    // What is no regular file is no file to lock or read: a FIFO, a device without end.
    if (std::optional<std::string> problem = notARegularFile(descriptor_)) {
      exists_ = true;
      error_ = *problem;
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
  error_ = readOpenTextFile(descriptor_, text_).value_or("");
}

LockedFile::~LockedFile() {
  if (descriptor_ >= 0) ::close(descriptor_);
}

#endif

}  // namespace tolvek_sim
