// The system's own libraries, which its loader loads every day, all pass the check: it never
// refuses a library for what the loader takes in its stride.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "testhost/loader/LibraryFile.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace tolvek::test {
namespace {

/// The first `count` bytes of `path`, or fewer when it is shorter.
std::string start(const std::filesystem::path& path, std::size_t count) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes(count, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(count));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return bytes;
}

std::uint32_t number(const std::string& bytes, std::size_t at, std::size_t width) {
  std::uint32_t value = 0;
  for (std::size_t i = width; i-- > 0;)
    value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

#if defined(_WIN32)

/// The folder of the system's DLLs.
std::filesystem::path libraryFolder() {
  wchar_t folder[MAX_PATH];
  const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
  return std::filesystem::path(std::wstring(folder, length));
}

/// True when `path` is a 64-bit DLL for this processor.
bool systemLibrary(const std::filesystem::path& path) {
  if (path.extension() != ".dll") return false;
  const std::string bytes = start(path, 4096);
  if (bytes.size() < 64 || bytes.compare(0, 2, "MZ") != 0) return false;
  const std::size_t pe = number(bytes, 0x3c, 4);
  return pe + 26 <= bytes.size() && bytes.compare(pe, 4, std::string("PE\0\0", 4)) == 0 &&
         number(bytes, pe + 4, 2) == 0x8664 && (number(bytes, pe + 22, 2) & 0x2000) != 0 &&
         number(bytes, pe + 24, 2) == 0x20b;
}

#else

/// The folder of the system's libraries.
std::filesystem::path libraryFolder() { return "/usr/lib"; }

/// True when `path` is a 64-bit little-endian ELF shared object for this processor, and no
/// file of debugging information split off one.
bool systemLibrary(const std::filesystem::path& path) {
  if (path.filename().string().find(".so") == std::string::npos ||
      path.string().find("/usr/lib/debug/") == 0) {
    return false;
  }
  const std::string bytes = start(path, 20);
#if defined(__aarch64__)
  constexpr std::uint32_t kMachine = 183;
#else
  constexpr std::uint32_t kMachine = 62;
#endif
  return bytes.size() == 20 &&
         bytes.compare(0, 4,
                       "\x7f"
                       "ELF") == 0 &&
         bytes[4] == 2 && bytes[5] == 1 && number(bytes, 16, 2) == 3 &&
         number(bytes, 18, 2) == kMachine;
}

#endif

TEST(SystemLibraries, AllPassTheCheck) {
  std::size_t checked = 0;
  std::vector<std::string> refused;
  std::error_code status;
  for (std::filesystem::recursive_directory_iterator entry(
           libraryFolder(), std::filesystem::directory_options::skip_permission_denied, status),
       end;
       !status && entry != end; entry.increment(status)) {
    if (entry->is_symlink(status) || !entry->is_regular_file(status) ||
        !systemLibrary(entry->path())) {
      continue;
    }
    ++checked;
    if (const std::optional<std::string> problem = testhost::libraryFileProblem(entry->path())) {
      refused.push_back(entry->path().string() + ": " + *problem);
    }
  }
  if (checked == 0) GTEST_SKIP() << "no system library found in " << libraryFolder().string();
  EXPECT_TRUE(refused.empty()) << refused.size() << " of " << checked << " refused, the first "
                               << refused.front();
  std::printf("%zu system libraries checked, %zu refused\n", checked, refused.size());
}

}  // namespace
}  // namespace tolvek::test
