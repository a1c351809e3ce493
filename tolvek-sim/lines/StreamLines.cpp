// Lines read from a stream's buffer a byte at a time, ended by a read's failure or a stop.
#include "tolvek-sim/lines/StreamLines.h"

#include <csignal>

#include "tolvek-sim/platform/InputFile.h"
#include "tolvek-sim/platform/StopSignals.h"

namespace tolvek_sim {

std::optional<std::string> StreamLines::next() {
  // A failure is final: the rest of an overlong line is never taken for a line of its own.
  if (failure_) return std::nullopt;
  std::streambuf& input = *in_.rdbuf();
  std::string line;
  while (true) {
    const int c = input.sbumpc();
    if (c == std::char_traits<char>::eof()) break;
    if (c == '\n') return line;
    if (line.size() == kMostLineBytes) {
      failure_ = "the line is longer than 1 MiB";
      return std::nullopt;
    }
    line += static_cast<char>(c);
  }
  // sbumpc() bypasses the stream's own state, so the end is recorded by hand.
  in_.setstate(std::ios::eofbit);
  if (const InputFile* file = InputFile::of(in_); file != nullptr && file->failure()) {
    failure_ = file->failure();
    return std::nullopt;
  }
  // A stop ended the read: the line it cut is not run.
  if (line.empty() || pendingStop() != 0) return std::nullopt;
  return line;
}

std::optional<std::string> TypedLines::next() {
  // A Ctrl-C that came after the last command ended is no reason to drop the next line;
  // with no prompt in sight it ends the session, whenever it came.
  if (prompted_) clearInterrupt();
  while (true) {
    prompt_ << kPrompt << std::flush;
    std::optional<std::string> line = lines_.next();
    if (!line && !lines_.failure() && pendingStop() == SIGINT && prompted_) {
      // Ctrl-C drops the line being typed: the input goes on.
      clearInterrupt();
      in_.clear();
      prompt_ << '\n';
      continue;
    }
    if (!line) prompt_ << '\n';
    return line;
  }
}

}  // namespace tolvek_sim
