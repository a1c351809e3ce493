#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace tolvek_sim {

/// A file written in full or not at all: the text goes to a temporary file beside it,
/// which replaces the file only when everything was written. A link is followed, so that
/// the file it names is replaced and the link stays; what is neither a file nor absent (a
/// device such as /dev/null, a pipe) cannot be replaced and is written to directly.
class AtomicFile {
 public:
  /// Starts writing `path`; check ok() before writing.
  explicit AtomicFile(std::filesystem::path path);
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;
  /// Removes the temporary file when commit() was not reached.
  ~AtomicFile();

  /// True while the file can be written.
  bool ok() const { return out_.good(); }
  std::ostream& stream() { return out_; }

  /// Puts the file in place. False, with `error` set and the old file untouched, when
  /// writing or replacing failed.
  bool commit(std::string& error);

  /// Writes `text` to `path` in one go.
  static bool write(const std::filesystem::path& path, std::string_view text, std::string& error);

 private:
  std::filesystem::path path_;       ///< as given, for messages
  std::filesystem::path target_;     ///< the file replaced in the end
  std::filesystem::path temporary_;  ///< what is written; the target itself when direct
  bool direct_ = false;
  std::ofstream out_;
  bool committed_ = false;
};

}  // namespace tolvek_sim
