// Reading a file a person wrote, whole, with the reason in a person's words when it cannot.
#include "tolvek-sim/platform/ReadTextFile.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "support/SystemError.h"
#include "tolvek-sim/platform/FileDescriptor.h"

namespace tolvek_sim {

namespace {

// Only whole MiB are shortened: 16777216 gives "16 MiB", while 1572864, one and a half, stays
// "1572864 bytes".
std::string sizeText(std::size_t bytes) {
  if (bytes % (std::size_t{1} << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
  return std::to_string(bytes) + " bytes";
}

}  // namespace

Failure openFailure(const std::filesystem::path& path, int error) {
  if (error == ENOENT) return {"there is no such file"};
  // Windows refuses to open a folder as a file with EACCES.
  std::error_code status;
  // With an error code passed, is_directory does not throw; a path it cannot look at counts as no
  // folder, and the system's reason is given.
  if (error == EISDIR || std::filesystem::is_directory(path, status)) return {"it is a folder"};
  return {support::errorText(error)};
}

Expected<std::string> readOpenTextFile(int descriptor, std::size_t mostBytes) {
  if (Expected<> regular = checkRegularFile(descriptor); !regular) return regular.failure();
  std::string text;
  char buffer[1 << 16];
  while (true) {
    const long count = readSome(descriptor, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return Failure{support::errorText(errno)};
    if (count == 0) return text;
    // Counts the bytes read, not a size asked beforehand, so a file that grows meanwhile is still
    // held to the limit. Checked before appending: exactly mostBytes passes, one more fails.
    if (text.size() + static_cast<std::size_t>(count) > mostBytes) {
      return Failure{"it is larger than " + sizeText(mostBytes)};
    }
    text.append(buffer, static_cast<std::size_t>(count));
  }
}

Expected<std::string> readTextFile(const std::filesystem::path& path, std::size_t mostBytes) {
  const int descriptor = openToRead(path);
  if (descriptor < 0) return openFailure(path, errno);
  // The result is held until the descriptor is closed, so a failed read closes it too.
  Expected<std::string> text = readOpenTextFile(descriptor, mostBytes);
  closeDescriptor(descriptor);
  return text;
}

}  // namespace tolvek_sim
