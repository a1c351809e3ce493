#include "tolvek-sim/platform/InputFile.h"

#include <cerrno>

#include "support/SystemError.h"
#include "tolvek-sim/platform/FileDescriptor.h"
#include "tolvek-sim/platform/StopSignals.h"

#if !defined(_WIN32)
#include <poll.h>
#endif

namespace tolvek_sim {

namespace {

#if defined(_WIN32)
/// Windows has no wakeup pipe to wait on beside the input: there the wait is the read.
bool waitForInput(int) { return true; }
#else
/// Waits until `descriptor` can be read or a stop is asked for; false on a stop.
bool waitForInput(int descriptor) {
  while (true) {
    // A stop recorded before the wait began is seen too: its byte is in the wakeup pipe.
    pollfd ready[] = {{descriptor, POLLIN, 0}, {stopWakeup(), POLLIN, 0}};
    const int count = poll(ready, stopWakeup() < 0 ? 1 : 2, -1);
    if (pendingStop() != 0) return false;
    if (count < 0 && errno != EINTR) return true;  // the read tells what is wrong
    if (count > 0 && ready[0].revents != 0) return true;
    drainStopWakeup();
  }
}
#endif

}  // namespace

InputFile::InputFile(int descriptor, std::string description)
    : descriptor_(descriptor),
      description_(std::move(description)),
      buffer_(kFileBufferBytes),
      stream_(this) {}

std::optional<std::string> InputFile::failure() const {
  if (error_ == 0) return std::nullopt;
  return "cannot read " + description_ + ": " + support::errorText(error_);
}

InputFile::int_type InputFile::underflow() {
  while (error_ == 0 && pendingStop() == 0 && waitForInput(descriptor_)) {
    const long count = readSome(descriptor_, buffer_.data(), buffer_.size());
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) error_ = errno;
    if (count <= 0) break;
    setg(buffer_.data(), buffer_.data(), buffer_.data() + count);
    return traits_type::to_int_type(buffer_[0]);
  }
  return traits_type::eof();
}

const InputFile* InputFile::of(std::istream& stream) {
  return dynamic_cast<const InputFile*>(stream.rdbuf());
}

}  // namespace tolvek_sim
