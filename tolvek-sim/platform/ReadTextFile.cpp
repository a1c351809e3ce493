// Reading a file a person wrote, whole, with the reason in a person's words when it cannot.
#include "tolvek-sim/platform/ReadTextFile.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "support/SystemError.h"
#include "tolvek-sim/platform/FileDescriptor.h"

namespace tolvek_sim {

namespace {

std::string sizeText(std::size_t bytes) {
  if (bytes % (std::size_t{1} << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
  return std::to_string(bytes) + " bytes";
}

}  // namespace

std::string openFailure(const std::filesystem::path& path, int error) {
  if (error == ENOENT) return "there is no such file";
  // Windows refuses to open a folder as a file with EACCES.
  std::error_code status;
  if (error == EISDIR || std::filesystem::is_directory(path, status)) return "it is a folder";
  return support::errorText(error);
}

std::optional<std::string> readOpenTextFile(int descriptor, std::string& text,
                                            std::size_t mostBytes) {
  std::optional<std::string> problem = notARegularFile(descriptor);
  text.clear();
  char buffer[1 << 16];
  while (!problem) {
    const long count = readSome(descriptor, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) {
      problem = support::errorText(errno);
    } else if (count == 0) {
      break;
    } else if (text.size() + static_cast<std::size_t>(count) > mostBytes) {
      problem = "it is larger than " + sizeText(mostBytes);
    } else {
      text.append(buffer, static_cast<std::size_t>(count));
    }
  }
  if (problem) text.clear();
  return problem;
}

std::optional<std::string> readTextFile(const std::filesystem::path& path, std::string& text,
                                        std::size_t mostBytes) {
  const int descriptor = openToRead(path);
  if (descriptor < 0) {
    text.clear();
    return openFailure(path, errno);
  }
  std::optional<std::string> problem = readOpenTextFile(descriptor, text, mostBytes);
  closeDescriptor(descriptor);
  return problem;
}

}  // namespace tolvek_sim
