// Lines written on as they end, each escaped whole, a line not yet ended held until it does.
#include "tolvek-sim/text/ShownLines.h"

#include "support/NumberText.h"

namespace tolvek_sim {

// Passes text on to out_ with control characters escaped, gathering it in line_ until a newline or
// a flush. Single characters from overflow() take the same path as longer text. A flush in
// mid-line writes what is there, while heard_ collects the pieces for the listener: ab, a flush,
// then c and a newline reach it once, as abc.
std::streambuf::int_type ShownLines::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  const char byte = traits_type::to_char_type(c);
  return xsputn(&byte, 1) == 1 ? c : traits_type::eof();
}

std::streamsize ShownLines::xsputn(const char* text, std::streamsize count) {
  // A held line goes out before any newer text, which keeps the order.
  writeHeld();
  const std::string_view given(text, static_cast<std::size_t>(count));
  std::size_t start = 0;
  for (std::size_t end = given.find('\n'); end != std::string_view::npos;
       start = end + 1, end = given.find('\n', start)) {
    line_.append(given, start, end - start);
    writeLine();
    out_.put('\n');
    if (listener_) listener_(heard_);
    heard_.clear();
  }
  line_.append(given, start);
  return out_ ? count : 0;
}

int ShownLines::sync() {
  writeLine();
  return out_.flush() ? 0 : -1;
}

void ShownLines::writeLine() {
  if (line_.empty()) return;
  shown_.clear();
  support::appendEscapedControls(shown_, line_);
  out_.write(shown_.data(), static_cast<std::streamsize>(shown_.size()));
  if (listener_) heard_ += shown_;
  line_.clear();
}

void ShownLines::tellListener(std::string_view line) {
  if (listener_) listener_(support::escapedControls(line));
}

void ShownLines::holdLine(std::string_view line) {
  // A line still held is replaced and does not reach out_. The listener hears the new one here, so
  // writeHeld() does not tell it again.
  held_ = support::escapedControls(line);
  if (listener_) listener_(held_);
  held_ += '\n';
}

void ShownLines::writeHeld() {
  if (held_.empty()) return;
  out_.write(held_.data(), static_cast<std::streamsize>(held_.size()));
  held_.clear();
}

void writeLine(std::ostream& out, std::string_view line) {
  out << support::escapedControls(line) << '\n';
}

}  // namespace tolvek_sim
