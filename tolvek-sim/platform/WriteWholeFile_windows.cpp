// Writing a file whole on Windows: ReplaceFile, or a move where no file is.
#include "tolvek-sim/platform/WriteWholeFile.h"

#include <windows.h>

#include <cerrno>

#include "support/SystemError.h"
#include "tolvek-sim/platform/FileDescriptor.h"
#include "tolvek-sim/platform/WriteWholeFileParts.h"

namespace tolvek_sim {

using support::errorText;
using namespace whole_file;

// Writes a file by filling a temporary one beside it and then swapping that into place.
// writeWholeFile follows links, sends devices straight to writeDirectly, turns away directories
// and read-only files, and lets the system put the result of writeTemporary where the target is.
// checkWritable makes the same tests in the same order, but ends by making and removing a new
// file, so the target itself is not touched.
bool whole_file::inherit(int, const Inherited&) { return true; }

bool isDevice(const std::filesystem::path& path) {
  // No access right is asked for, so the type can be read even where reading is denied; the backup
  // flag lets a directory open too. A path that cannot be opened counts as no device.
  const HANDLE handle =
      CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const DWORD type = GetFileType(handle);
  CloseHandle(handle);
  return type == FILE_TYPE_CHAR || type == FILE_TYPE_PIPE;
}

Expected<WriteResult> writeWholeFile(const std::filesystem::path& path, std::string_view text,
                                     Placement placement) {
  const std::filesystem::path target = followedLinks(path);
  if (isDevice(target)) return writeDirectly(target, text);
  const DWORD attributes = GetFileAttributesW(target.c_str());
  const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
  if (exists && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return Failure{errorText(EISDIR)};
  if (exists && placement == Placement::CreateOnly) return WriteResult::Exists;
  if (exists && (attributes & FILE_ATTRIBUTE_READONLY) != 0) return Failure{errorText(EACCES)};
  const Expected<std::filesystem::path> temporary = writeTemporary(target, text, Inherited{});
  if (!temporary) return temporary.failure();
  // ReplaceFileW needs a file to replace, so a new one is moved instead. Under CreateOnly the move
  // may not overwrite: a file made since the attributes were read makes it fail, and the caller
  // gets Exists.
  const bool placed =
      exists
          ? ReplaceFileW(target.c_str(), temporary->c_str(), nullptr,
                         REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr) != 0
          : MoveFileExW(temporary->c_str(), target.c_str(),
                        MOVEFILE_WRITE_THROUGH |
                            (placement == Placement::Replace ? MOVEFILE_REPLACE_EXISTING : 0)) != 0;
  if (placed) return WriteResult::Written;
  // Both the code and its text are taken before removeFile, whose own system calls may change the
  // last error.
  const DWORD code = GetLastError();
  Failure failure{support::lastWindowsErrorText()};
  removeFile(*temporary);
  if (code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS) return WriteResult::Exists;
  return failure;
}

Expected<> checkWritable(const std::filesystem::path& path) {
  const std::filesystem::path target = followedLinks(path);
  if (isDevice(target)) return {};
  const DWORD attributes = GetFileAttributesW(target.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return Failure{errorText(EISDIR)};
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) return Failure{errorText(EACCES)};
  }
  return madeAndRemoved(target);
}

}  // namespace tolvek_sim
