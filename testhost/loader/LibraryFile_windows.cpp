// A library file's check on Windows: what the path names, and the start of a PE file read.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "support/SystemError.h"
#include "testhost/loader/ClosedAtEnd.h"
#include "testhost/loader/LibraryFile.h"

namespace testhost {

std::optional<std::string> libraryFileProblem(const std::filesystem::path& path) {
  // Backup semantics open a folder too, to be named as one.
  const ClosedAtEnd file(CreateFileW(path.c_str(), GENERIC_READ,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr),
                         INVALID_HANDLE_VALUE, [](HANDLE handle) { CloseHandle(handle); });
  if (file.none()) {
    // Taken before any other system call can replace the thread's last error.
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
      return "there is no such file";
    }
    return "it cannot be opened: " + support::lowerFirst(support::lastWindowsErrorText());
  }
  // A folder counts as FILE_TYPE_DISK too, so it passes this switch and is caught by its attribute
  // further down.
  switch (GetFileType(file.get())) {
    case FILE_TYPE_DISK:
      break;
    case FILE_TYPE_CHAR:
      return "it is a device";
    case FILE_TYPE_PIPE:
      return "it is a pipe";
    default:
      return "it is no regular file";
  }
  BY_HANDLE_FILE_INFORMATION information;
  if (!GetFileInformationByHandle(file.get(), &information)) {
    return "its kind cannot be read: " + support::lowerFirst(support::lastWindowsErrorText());
  }
  if ((information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return "it is a folder";
  // The high half is widened before the shift, since shifting 32 bits by 32 is undefined. High 1
  // and low 5 give 4294967301.
  const std::uint64_t size =
      std::uint64_t{information.nFileSizeHigh} << 32 | information.nFileSizeLow;
  // The smaller value is chosen in 64 bits and only then narrowed: a file of 5 GiB gives 4096, one
  // of 300 bytes gives 300. The length therefore also fits the DWORD that ReadFile takes.
  std::string start(static_cast<std::size_t>(std::min<std::uint64_t>(size, kLibraryStartBytes)),
                    '\0');
  DWORD got = 0;
  // An empty file has nothing to read and goes straight to peStartProblem, which says that it is
  // empty.
  if (!start.empty() &&
      (!ReadFile(file.get(), start.data(), static_cast<DWORD>(start.size()), &got, nullptr) ||
       got != start.size())) {
    return "it cannot be read: " + support::lowerFirst(support::lastWindowsErrorText());
  }
  return peStartProblem(start, size);
}

}  // namespace testhost
