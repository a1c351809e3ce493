// A new, empty temporary folder for one test, never shared with a test that runs at once.
#pragma once

#include <atomic>
#include <filesystem>
#include <string>
#include <string_view>

#if defined(_WIN32)
#include <process.h>
#else
#include <unistd.h>
#endif

namespace tolvek::support {

/// A new, empty folder under the system's temporary folder, for one test: `prefix`, this
/// process and a count name it, and it is made only where nothing was, so that tests run at
/// once (`ctest -j`, two builds, two checkouts on one machine) never share one. The test
/// removes it at its end.
inline std::filesystem::path newTemporaryFolder(std::string_view prefix) {
  static std::atomic<unsigned> made{0};
#if defined(_WIN32)
  const int process = _getpid();
#else
  const int process = getpid();
#endif
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  for (;;) {
    std::filesystem::path folder =
        base / (std::string(prefix) + "-" + std::to_string(process) + "-" + std::to_string(made++));
    if (std::filesystem::create_directory(folder)) return folder;
  }
}

}  // namespace tolvek::support
