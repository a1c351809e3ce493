// A path made absolute and written byte by byte as a file address, each other byte as %XX.
#include "tolvek-sim/platform/FileUrl.h"

#include <cctype>
#include <system_error>

namespace tolvek_sim {

std::string fileUrl(const std::filesystem::path& path) {
  std::error_code status;
  std::filesystem::path absolute = std::filesystem::absolute(path, status);
  if (status) absolute = path;
  const std::u8string bytes = absolute.lexically_normal().generic_u8string();
  const std::string text(bytes.begin(), bytes.end());
  // A Windows path starts with its drive ("C:"), which keeps its colon after a slash.
  const bool drive =
      text.size() >= 2 && std::isalpha(static_cast<unsigned char>(text[0])) && text[1] == ':';
  std::string url = drive ? "file:///" : "file://";
  constexpr char kHex[] = "0123456789ABCDEF";
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Unsigned, because a negative char is undefined for isalnum and would give a negative index
    // into kHex.
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/' ||
        (drive && i == 1)) {
      url += c;
    } else {
      url += '%';
      // The high half comes first: a space, 0x20, gives kHex[2] and kHex[0], so "%20".
      url += kHex[byte >> 4];
      url += kHex[byte & 15];
    }
  }
  return url;
}

}  // namespace tolvek_sim
