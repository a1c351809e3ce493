// A file read under a lock for a read-modify-write, so that no two runs edit it at once.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "tolvek-sim/platform/BoundedWait.h"
#include "tolvek-sim/platform/Failure.h"

namespace tolvek_sim {

/// A file read under a lock for a read-modify-write: every run that locks the same file
/// waits until this one has written it back and let go, so that none edits what another is
/// editing. The lock is advisory (it binds only runs that take it) and is held until the
/// object goes.
///
/// On Linux it is flock on the file itself. Since a writer replaces the file with a new one,
/// a run that waited may hold the lock of a file no longer there; it then locks the new
/// file instead, until the file it locked is the one the path names. A missing file cannot
/// be locked: writeWholeFile's CreateOnly keeps two runs from both creating it.
///
/// Windows has no advisory file locks (its locks bar other readers, and a file that another
/// process holds open cannot be replaced), so there the lock is a named mutex of the
/// session, named after the file's full path: runs that name the file by the same path,
/// letter case aside, wait for each other.
///
/// A run waits at most a while for another to let go (BoundedWait: told after a second, and
/// ended at once by Ctrl-C or SIGTERM); then it neither locks nor reads the file.
class LockedFile {
 public:
  /// Locks the file at `path` and reads it whole, as readTextFile would: a regular file of
  /// at most kMostFileBytes, opened without waiting. What is there but is no such file is
  /// neither locked nor read (readFailure() says what it is). Waits at most `longestWait` for the
  /// lock, calling `onLongWait` once the wait has lasted kWaitTold.
  explicit LockedFile(const std::filesystem::path& path,
                      std::chrono::milliseconds longestWait = kLongestWait,
                      std::function<void()> onLongWait = {});
  LockedFile(const LockedFile&) = delete;
  LockedFile& operator=(const LockedFile&) = delete;
  /// Lets go of the lock.
  ~LockedFile();

  /// False when there is no file at the path; then text() is empty.
  bool exists() const { return exists_; }
  /// The file's bytes.
  const std::string& text() const { return text_; }
  /// Why the file is there but could not be read, in a person's words; nothing when it was.
  const std::optional<Failure>& readFailure() const { return readFailure_; }
  /// Why the file is not locked, nor read: "another run held its lock for 10 s", "the wait
  /// for its lock was stopped by SIGTERM"; nothing when it is locked or missing.
  const std::optional<Failure>& lockFailure() const { return lockFailure_; }

 private:
  /// Why `wait` ended without the lock, in a person's words.
  static Failure lockFailureOf(const BoundedWait& wait);
  /// Reads the file open as `descriptor`, keeping its text or why it could not be read.
  void read(int descriptor);

  bool exists_ = false;
  std::string text_;
  std::optional<Failure> readFailure_;
  std::optional<Failure> lockFailure_;  ///< why the lock was not had
#if defined(_WIN32)
  void* mutex_ = nullptr;
#else
  int descriptor_ = -1;
#endif
};

}  // namespace tolvek_sim
