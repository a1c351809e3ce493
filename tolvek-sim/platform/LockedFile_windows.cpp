// LockedFile on Windows: a named mutex of the session for each file's full path.
#include "tolvek-sim/platform/LockedFile.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstdint>
#include <cwctype>
#include <system_error>
#include <utility>

#include "tolvek-sim/platform/ReadTextFile.h"

namespace tolvek_sim {

namespace {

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

}  // namespace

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
      readFailure_ = openFailure(path, errno);
    }
    return;
  }
  exists_ = true;
  read(descriptor);
  _close(descriptor);
}

LockedFile::~LockedFile() {
  if (mutex_ == nullptr) return;
  ReleaseMutex(mutex_);
  CloseHandle(mutex_);
}

}  // namespace tolvek_sim
