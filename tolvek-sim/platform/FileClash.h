#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tolvek_sim {

/// A file that a run reads or writes.
struct RunFile {
  std::string role;            ///< names it in messages: "the trace", "the picture of line 3"
  std::filesystem::path path;  ///< as given
  bool written = false;        ///< the run writes it; otherwise it only reads it
};

/// Why `files` cannot all be used in one run: the first two, one of them written at least,
/// that are one file ("the trace "x" and the picture "x" are one file"). Two paths are one
/// file when both exist and are the same file (the same device and inode; on Windows the
/// same volume and file index), or, when either does not exist yet, when they lead to the
/// same path once made absolute and their links followed (letter case aside on Windows).
/// What is not a regular file (a device such as /dev/null, a pipe) clashes with nothing:
/// writing it twice damages nothing. Nothing when every file is its own.
std::optional<std::string> fileClash(const std::vector<RunFile>& files);

}  // namespace tolvek_sim
