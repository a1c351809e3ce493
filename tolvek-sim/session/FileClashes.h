// The files a run reads and writes, each claimed once, so that no output writes over another file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tolvek_sim {

/// A file that a run reads or writes.
struct RunFile {
  std::string role;            ///< names it in messages: "the trace", "the picture of line 3"
  std::filesystem::path path;  ///< as given; empty for what is open already (standard input)
  bool written = false;        ///< the run writes it; otherwise it only reads it
  bool fileOnly = false;       ///< must be a regular file or missing: the settings file
};

/// The files of a run, each taken once for what it is, so that a new one is told apart from
/// those held by comparing it with each: claims cost as many comparisons as files are held.
///
/// Two files are one file when both are regular files there and the same file (the same
/// device and inode; on Windows the same volume and file index), or, when either is missing,
/// when they lead to the same path once made absolute and their links followed (a link to
/// what is not there yet counts as its target; letter case aside on Windows). A file open
/// already (standard input or output) is what its descriptor is. What is no regular file (a
/// device such as /dev/null, a pipe, a terminal) clashes with nothing: writing it twice
/// damages nothing. Two files that are only read never clash.
class FileClashes {
 public:
  /// Holds `file` as one of the run's own, unless check() finds a reason it cannot be.
  std::optional<std::string> claim(const RunFile& file);
  /// Holds what is open as `descriptor`, `role` naming it ("the log on standard output"), as
  /// claim() does.
  std::optional<std::string> claimOpen(int descriptor, const std::string& role, bool written);

  /// Why `file` cannot be used beside the files held: a clash with one of them ("the trace
  /// "x" and the picture "x" are one file; each output needs a file of its own"), a written file
  /// that is a folder or whose folder is missing or cannot be looked at, an output that cannot
  /// be written now as it will be (checkWritable: "cannot write the trace "x": Permission
  /// denied"), a file only that is a folder, a device, a FIFO or a socket. Nothing when it
  /// can be.
  std::optional<std::string> check(const RunFile& file) const;
  /// Why `file` cannot be written beside the files held: a clash, as check() finds them.
  std::optional<std::string> clash(const RunFile& file) const;

  /// What a file is, taken once.
  struct Identity {
    enum class Kind { Missing, Regular, Folder, Fifo, Socket, Device, Unknown };
    Kind kind = Kind::Missing;
    std::uint64_t device = 0;  ///< for a regular file: its device or volume
    std::uint64_t inode = 0;   ///< for a regular file: its inode or file index
    int error = 0;             ///< for Unknown: why it could not be looked at
    /// Absolute, with links followed and names normalised; empty for a descriptor.
    std::filesystem::path resolved;
  };

 private:
  /// A file held, with what it is.
  struct Held {
    RunFile file;
    Identity identity;
  };

  static Identity identityOf(const std::filesystem::path& path);
  static Identity identityOfOpen(int descriptor);
  /// Why the file cannot be used, clashes aside: what it is, and for an output whether it
  /// can be written now.
  static std::optional<std::string> unusable(const RunFile& file, const Identity& identity);
  /// Why the file cannot be used for what it is: a folder, a missing folder, no regular file.
  static std::optional<std::string> unusableKind(const RunFile& file, const Identity& identity);
  std::optional<std::string> clashOf(const RunFile& file, const Identity& identity) const;

  std::vector<Held> held_;
};

}  // namespace tolvek_sim
