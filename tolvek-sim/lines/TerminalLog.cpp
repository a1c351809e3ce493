// The log's lines held until whole, then broken to the terminal's width and written above the line.
#include "tolvek-sim/lines/TerminalLog.h"

#include "tolvek-sim/text/Wrap.h"

namespace tolvek_sim {

namespace {

/// How far a broken line's later parts are indented.
constexpr std::size_t kHangingIndent = 4;

}  // namespace

std::streambuf::int_type TerminalLog::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  const char byte = traits_type::to_char_type(c);
  return xsputn(&byte, 1) == 1 ? c : traits_type::eof();
}

std::streamsize TerminalLog::xsputn(const char* text, std::streamsize count) {
  pending_.append(text, static_cast<std::size_t>(count));
  // Everything up to the last newline goes out in one call, and the tail waits for its own newline
  // or a flush: after "ab\ncd", three bytes are shown and "cd" stays pending.
  if (const std::size_t end = pending_.rfind('\n'); end != std::string::npos) show(end + 1);
  return count;
}

int TerminalLog::sync() {
  if (!pending_.empty()) show(pending_.size());
  return out_.flush() ? 0 : -1;
}

void TerminalLog::show(std::size_t count) {
  // The width is asked once per call, so a resized terminal counts from the next call on.
  const std::size_t width = columns_ ? columns_() : 0;
  std::string text;
  for (std::size_t start = 0; start < count;) {
    std::size_t end = pending_.find('\n', start);
    // With no newline left before `count`, the piece is a part of a line: `end` becomes `count`,
    // so no newline is added below and the loop ends.
    if (end == std::string::npos || end >= count) end = count;
    const std::string_view line = std::string_view(pending_).substr(start, end - start);
    text += width > 0 ? hangingLine(line, width, kHangingIndent) : std::string(line);
    if (end < count) text += '\n';
    start = end + 1;
  }
  pending_.erase(0, count);
  const auto write = [&] {
    out_ << text;
    out_.flush();
  };
  if (typing_ != nullptr) {
    typing_->showAbove(write);
  } else {
    write();
  }
}

}  // namespace tolvek_sim
