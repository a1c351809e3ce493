// How a stop's handler writes its line and ends the process on Linux.
#include "tolvek-sim/platform/StopsEndAtOnce.h"

#include <unistd.h>

#include <cerrno>

namespace tolvek_sim {

std::string asStandardErrorWrites(const std::string& text) { return text; }

void writeToStandardError(const std::string& line) {
  for (std::size_t done = 0; done < line.size();) {
    const ssize_t wrote = write(2, line.data() + done, line.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return;
    done += static_cast<std::size_t>(wrote);
  }
}

void endProcessNow(int status) { _exit(status); }

}  // namespace tolvek_sim
