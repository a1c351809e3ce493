// A stream to a file written straight to it that keeps its first failure with the system's reason.
#pragma once

#include <filesystem>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

namespace tolvek_sim {

/// A stream to a file, written straight to it through a buffer, that keeps the first
/// failure with the system's reason: the log on standard output, a trace. After a failure
/// it writes nothing more.
class OutputFile final : public std::streambuf {
 public:
  /// Creates or empties `path` and writes to it; `what` names it in messages ("the trace").
  /// failed() tells whether it could be opened.
  OutputFile(const std::filesystem::path& path, const std::string& what);
  /// Writes to the open descriptor `descriptor`, which it leaves open; `description` names it
  /// ("the log to standard output").
  OutputFile(int descriptor, std::string description);
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  /// Writes what is buffered and closes the file, if it owns it, as close() does; a failure
  /// is lost then.
  ~OutputFile() override;

  std::ostream& stream() { return stream_; }
  /// The descriptor written; -1 when the file could not be opened.
  int descriptor() const { return descriptor_; }

  /// True once a write, a flush or the opening failed.
  bool failed() const { return error_ != 0; }
  /// The system's error number of the first failure; 0 for none.
  int error() const { return error_; }
  /// "cannot write the trace "t.jsonl": No space left on device"; for a failed file only.
  std::string failure() const;
  /// Counts as failed from now on, for the system's error number `error`.
  void fail(int error) { error_ = error; }

  /// Writes what is buffered and, if it owns the file, closes it. False when anything
  /// failed, then or before.
  bool close();

  /// The output file behind `stream`, or null when it writes elsewhere (a string, say).
  static const OutputFile* of(std::ostream& stream);

  /// Makes sure that descriptors 0, 1 and 2 are open, taking the system's empty device for
  /// any that is closed, so that no file opened later lands on one; returns false when
  /// standard output was closed, since the log would be lost there.
  static bool reserveStandardDescriptors();

 private:
  int_type overflow(int_type c) override;
  /// A write as large as the buffer (a trace's gathered records) goes straight to the file.
  std::streamsize xsputn(const char* data, std::streamsize count) override;
  int sync() override;
  /// Writes the buffer out; false, with the error kept, when that fails.
  bool drain();

  int descriptor_ = -1;
  bool owned_ = false;
  std::string description_;
  int error_ = 0;
  std::vector<char> buffer_;
  std::ostream stream_;
};

}  // namespace tolvek_sim
