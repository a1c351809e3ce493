// A stream to a file that keeps its first failure with the system's reason.
#include "tolvek-sim/platform/OutputFile.h"

#include <cerrno>

#include "support/SystemError.h"
#include "tolvek-sim/platform/FileDescriptor.h"

namespace tolvek_sim {

OutputFile::OutputFile(const std::filesystem::path& path, const std::string& what)
    : description_(what + " \"" + path.string() + "\""), buffer_(kFileBufferBytes), stream_(this) {
  descriptor_ = openForWriting(path, OpenMode::Emptied);
  owned_ = descriptor_ >= 0;
  // With error_ set, drain() fails before it writes, so descriptor -1 is never written to.
  if (descriptor_ < 0) error_ = errno;
  setp(buffer_.data(), buffer_.data() + buffer_.size());
}

OutputFile::OutputFile(int descriptor, std::string description)
    : descriptor_(descriptor),
      description_(std::move(description)),
      buffer_(kFileBufferBytes),
      stream_(this) {
  setp(buffer_.data(), buffer_.data() + buffer_.size());
}

OutputFile::~OutputFile() { close(); }

std::string OutputFile::failure() const {
  return "cannot write " + description_ + ": " + support::errorText(error_);
}

bool OutputFile::drain() {
  const std::string_view buffered(pbase(), static_cast<std::size_t>(pptr() - pbase()));
  // Resetting the pointers leaves the bytes in place, so the view above still holds what is to be
  // written. The buffer counts as empty even when the write fails: those bytes are dropped, not
  // tried again.
  setp(buffer_.data(), buffer_.data() + buffer_.size());
  if (error_ == 0 && !writeAll(descriptor_, buffered)) error_ = errno;
  return error_ == 0;
}

OutputFile::int_type OutputFile::overflow(int_type c) {
  if (!drain()) return traits_type::eof();
  // Called with eof, this only drains; not_eof then returns some other value, since eof would mean
  // failure.
  if (!traits_type::eq_int_type(c, traits_type::eof())) {
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
  }
  return traits_type::not_eof(c);
}

std::streamsize OutputFile::xsputn(const char* data, std::streamsize count) {
  const auto size = static_cast<std::size_t>(count);
  if (size < buffer_.size()) return std::streambuf::xsputn(data, count);
  // What was buffered earlier goes out first, or the large block would overtake it in the file.
  if (!drain()) return 0;
  if (!writeAll(descriptor_, {data, size})) {
    error_ = errno;
    return 0;
  }
  return count;
}

int OutputFile::sync() { return drain() ? 0 : -1; }

bool OutputFile::close() {
  drain();
  if (owned_) {
    // Cleared before closing, so that the destructor's call after an explicit close() does not
    // close the descriptor number again.
    owned_ = false;
    if (!closeDescriptor(descriptor_) && error_ == 0) error_ = errno;
  }
  return error_ == 0;
}

const OutputFile* OutputFile::of(std::ostream& stream) {
  return dynamic_cast<const OutputFile*>(stream.rdbuf());
}

bool OutputFile::reserveStandardDescriptors() {
  // Asked before the loop, which opens descriptor 1 itself when it is closed.
  const bool outputOpen = descriptorOpen(1);
  // Upwards from 0: with 0 and 2 closed, the first opening lands on 0 and the next on 2.
  for (int descriptor = 0; descriptor <= 2; ++descriptor) {
    // The lowest free descriptor is the one just found closed.
    if (!descriptorOpen(descriptor)) openEmptyDevice(descriptor);
  }
  return outputOpen;
}

}  // namespace tolvek_sim
