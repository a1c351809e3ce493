// A file descriptor open for reading only, for tests of a write that fails.
#pragma once

#include <string>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace tolvek::support {

/// A descriptor of a file open for reading only, so that every write to it fails; closed
/// when the object goes. The test keeps it for as long as what writes to it lives.
class ReadOnlyDescriptor {
 public:
  /// Opens `file`, which must be there; get() is -1 when it cannot be opened.
  explicit ReadOnlyDescriptor(const std::string& file) : descriptor_(openReadOnly(file)) {}
  ReadOnlyDescriptor(const ReadOnlyDescriptor&) = delete;
  ReadOnlyDescriptor& operator=(const ReadOnlyDescriptor&) = delete;
  ~ReadOnlyDescriptor() {
    if (descriptor_ < 0) return;
#if defined(_WIN32)
    _close(descriptor_);
#else
    ::close(descriptor_);
#endif
  }
  /// The descriptor, or -1.
  int get() const { return descriptor_; }

 private:
  /// `file` opened for reading only, or -1.
  static int openReadOnly(const std::string& file) {
#if defined(_WIN32)
    return _open(file.c_str(), _O_RDONLY);
#else
    return ::open(file.c_str(), O_RDONLY);
#endif
  }

  int descriptor_;  ///< the open descriptor, or -1
};

}  // namespace tolvek::support
