// Writing all of a text to a file descriptor, as many writes as it takes, on every system.
#include "tolvek-sim/platform/FileDescriptor.h"

#include <cerrno>

namespace tolvek_sim {

bool writeAll(int descriptor, std::string_view text) {
  while (!text.empty()) {
    const long written = writeSome(descriptor, text);
    // A signal that arrived before any byte was written is no failure, so the same text is tried
    // again.
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      // A write of zero bytes sets no errno, so one is supplied for the caller to report.
      if (written == 0) errno = EIO;
      return false;
    }
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace tolvek_sim
