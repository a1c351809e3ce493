// Writing a file where it stands, all or nothing, on Linux: the room taken first, the old
// bytes put back when a write fails.
#include "tolvek-sim/platform/InPlaceFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>

#include "support/SystemError.h"

namespace tolvek_sim {

namespace {

/// For each InPlaceStep, how many of its calls are left before the one that fails; 0 for none.
int stepsBeforeFault[3] = {};

/// True, with errno EIO, when this call of `step` is the one to fail.
bool faultAt(InPlaceStep step) {
  int& left = stepsBeforeFault[static_cast<int>(step)];
  if (left == 0 || --left != 0) return false;
  errno = EIO;
  return true;
}

/// One write of `text` at `offset`, as pwrite; the one to fail writes half of it first.
ssize_t writeAt(int descriptor, std::string_view text, off_t offset) {
  if (faultAt(InPlaceStep::Write)) {
    [[maybe_unused]] const ssize_t half =
        ::pwrite(descriptor, text.data(), text.size() / 2, offset);
    errno = EIO;
    return -1;
  }
  return ::pwrite(descriptor, text.data(), text.size(), offset);
}

/// Cuts the file to `size` bytes, as ftruncate.
int cut(int descriptor, std::size_t size) {
  return faultAt(InPlaceStep::Cut) ? -1 : ftruncate(descriptor, static_cast<off_t>(size));
}

/// Waits until what was written is on the disk, as fsync.
int flush(int descriptor) { return faultAt(InPlaceStep::Flush) ? -1 : fsync(descriptor); }

/// Writes all of `text` at `offset`, as many calls as it takes.
bool writeAllAt(int descriptor, std::string_view text, off_t offset) {
  while (!text.empty()) {
    const ssize_t written = writeAt(descriptor, text, offset);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      if (written == 0) errno = EIO;
      return false;
    }
    text.remove_prefix(static_cast<std::size_t>(written));
    offset += written;
  }
  return true;
}

/// The file's `size` bytes, or nothing when they cannot be read.
std::optional<std::string> bytesOf(int descriptor, std::size_t size) {
  std::string bytes(size, '\0');
  std::size_t done = 0;
  while (done < size) {
    const ssize_t got =
        ::pread(descriptor, bytes.data() + done, size - done, static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return std::nullopt;
    done += static_cast<std::size_t>(got);
  }
  return bytes;
}

/// Takes the room for `size` bytes from the start of the file without changing its size, so
/// that writing them needs no more; false only when the file system has no room for them.
bool reserve(int descriptor, std::size_t size) {
  if (size == 0) return true;
  int result = 0;
  while ((result = fallocate(descriptor, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(size))) != 0 &&
         errno == EINTR) {
  }
  // A file system that cannot reserve room has the part past the end written first instead.
  return result == 0 || errno == EOPNOTSUPP || errno == ENOSYS || errno == EINVAL;
}

/// Cuts the file to `size` bytes, as far as the system lets it: the old end of a write undone.
void cutAt(int descriptor, std::size_t size) {
  const int reason = errno;
  [[maybe_unused]] const int done = cut(descriptor, size);
  errno = reason;
}

}  // namespace

Expected<> writeInPlace(const std::filesystem::path& target, std::string_view text) {
  // Read too, for the old bytes that undo a write that fails; a file this user may write
  // but not read is written without them.
  int descriptor = ::open(target.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0 && errno == EACCES) {
    descriptor = ::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  }
  struct stat file {};
  if (descriptor < 0 || fstat(descriptor, &file) != 0) {
    Failure failure{support::errorText(errno)};
    if (descriptor >= 0) ::close(descriptor);
    return failure;
  }
  const auto oldSize = static_cast<std::size_t>(file.st_size);
  const std::optional<std::string> old = bytesOf(descriptor, oldSize);
  // The part past the old end first: where it fails, cutting it off again leaves the file
  // as it was. Then the part over the old bytes, which takes no more room, and last the cut.
  bool fine = reserve(descriptor, text.size());
  if (fine && text.size() > oldSize) {
    fine = writeAllAt(descriptor, text.substr(oldSize), static_cast<off_t>(oldSize));
    if (!fine) cutAt(descriptor, oldSize);
  }
  // From here on a failure may have changed the file.
  const bool overwriting = fine;
  fine = fine && writeAllAt(descriptor, text.substr(0, std::min(oldSize, text.size())), 0) &&
         (text.size() >= oldSize || cut(descriptor, text.size()) == 0) && flush(descriptor) == 0;
  std::optional<Failure> failure;
  if (!fine) failure = Failure{support::errorText(errno)};
  if (!fine && overwriting) {
    // The old bytes back, and the old end: what the failed write may have changed.
    if (old) writeAllAt(descriptor, *old, 0);
    cutAt(descriptor, oldSize);
    flush(descriptor);
  }
  // Once on the disk, the text is there whatever the close says.
  ::close(descriptor);
  if (failure) return *failure;
  return {};
}

void failInPlaceStep(InPlaceStep step, int count) {
  stepsBeforeFault[static_cast<int>(step)] = count;
}

}  // namespace tolvek_sim
