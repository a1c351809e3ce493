// A stream from standard input that keeps a failed read's reason and ends a read on a stop.
#pragma once

#include <istream>
#include <optional>
#include <streambuf>
#include <string>
#include <vector>

namespace tolvek_sim {

/// A stream from an open descriptor, standard input, read through a buffer: a read that
/// fails is kept with the system's reason instead of passing for the end of the input, and
/// a stop asked for by a signal (StopSignals.h) ends a read that waits, even one that would
/// never end by itself.
class InputFile final : public std::streambuf {
 public:
  /// Reads `descriptor`, which it leaves open; `description` names it in messages
  /// ("standard input").
  InputFile(int descriptor, std::string description);
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  std::istream& stream() { return stream_; }
  int descriptor() const { return descriptor_; }

  /// "cannot read standard input: Input/output error" once a read failed; nothing before.
  std::optional<std::string> failure() const;

  /// The input file behind `stream`, or null when it reads elsewhere (a string, say).
  static const InputFile* of(std::istream& stream);

 private:
  /// Reads more, waiting for it or for a stop: the end of the input on a stop, while one is
  /// pending, and on a failure.
  int_type underflow() override;

  int descriptor_;
  std::string description_;
  int error_ = 0;
  std::vector<char> buffer_;
  std::istream stream_;
};

}  // namespace tolvek_sim
