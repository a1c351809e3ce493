// A script or settings file read whole, and why it cannot be, in a person's words.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

#include "tolvek-sim/platform/Failure.h"

namespace tolvek_sim {

/// The most a script or a settings file may hold: more is no file a person wrote.
inline constexpr std::size_t kMostFileBytes = std::size_t{16} << 20;

/// Reads the regular file at `path` whole: its bytes, or why it cannot, in a person's words:
/// "there is no such file", "it is a folder", "it is a FIFO", "it is a device", "it is larger
/// than 16 MiB", or the system's reason. Never blocks on what is no
/// regular file: the file is opened without waiting and looked at before it is read.
Expected<std::string> readTextFile(const std::filesystem::path& path,
                                   std::size_t mostBytes = kMostFileBytes);

/// Opens `path` for reading without waiting, as readTextFile does (opening a FIFO would
/// wait for a writer): its descriptor, or -1 with the reason in errno.
int openToRead(const std::filesystem::path& path);

/// The reason openToRead(`path`) failed with `error`, in a person's words: "there is no
/// such file", "it is a folder", or the system's.
Failure openFailure(const std::filesystem::path& path, int error);

/// Reads the file open as `descriptor` from where it stands, when it is a regular file of at
/// most `mostBytes`: its bytes, or why not, as readTextFile says.
Expected<std::string> readOpenTextFile(int descriptor, std::size_t mostBytes = kMostFileBytes);

/// Fine when the file open as `descriptor` is a regular file; why it is none ("it is a
/// FIFO") otherwise, or the system's reason when that cannot be told.
Expected<> checkRegularFile(int descriptor);

}  // namespace tolvek_sim
