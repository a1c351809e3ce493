// Standard input read through a buffer, its failure kept, a read that waits ended by a stop.
#include "tolvek-sim/platform/InputFile.h"

#include <cerrno>

#include "support/SystemError.h"
#include "tolvek-sim/platform/FileDescriptor.h"
#include "tolvek-sim/platform/StopSignals.h"

namespace tolvek_sim {

// No get area is set here, so the first read from stream_ finds nothing buffered and calls
// underflow.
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
  while (error_ == 0 && pendingStop() == 0 && waitForInputOrStop(descriptor_)) {
    const long count = readSome(descriptor_, buffer_.data(), buffer_.size());
    // An interrupted read goes back through the loop's conditions: a signal that recorded a stop
    // ends the input there, and after one that did not the read is tried again.
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) error_ = errno;
    // Zero bytes is the true end of the input: error_ stays 0, so failure() has nothing to tell.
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
