// A script or settings file read whole, and why it cannot be, in a person's words.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace tolvek_sim {

/// The most a script or a settings file may hold: more is no file a person wrote.
inline constexpr std::size_t kMostFileBytes = std::size_t{16} << 20;

/// Reads the regular file at `path` whole into `text`. Why it cannot, in a person's words,
/// when it cannot: "there is no such file", "it is a folder", "it is a FIFO", "it is a
/// device", "it is larger than 16 MiB", or the system's reason. Never blocks on what is no
/// regular file: the file is opened without waiting and looked at before it is read.
std::optional<std::string> readTextFile(const std::filesystem::path& path, std::string& text,
                                        std::size_t mostBytes = kMostFileBytes);

/// Opens `path` for reading without waiting, as readTextFile does (opening a FIFO would
/// wait for a writer): its descriptor, or -1 with the reason in errno.
int openToRead(const std::filesystem::path& path);

/// The reason openToRead(`path`) failed with `error`, in a person's words: "there is no
/// such file", "it is a folder", or the system's.
std::string openFailure(const std::filesystem::path& path, int error);

/// Reads the file open as `descriptor` from where it stands into `text`, when it is a regular
/// file of at most `mostBytes`; why not otherwise, as readTextFile says.
std::optional<std::string> readOpenTextFile(int descriptor, std::string& text,
                                            std::size_t mostBytes = kMostFileBytes);

/// Why the file open as `descriptor` is no regular file ("it is a FIFO"), or nothing when it
/// is one; the system's reason when it cannot be told.
std::optional<std::string> notARegularFile(int descriptor);

}  // namespace tolvek_sim
