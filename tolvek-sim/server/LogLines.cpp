/*
 * Passes what is written on to the stream behind it and gathers the same bytes into lines for the
 * listener, with single characters taking the same path through xsputn().
 */
#include "tolvek-sim/server/LogLines.h"

namespace tolvek_sim {

std::streambuf::int_type LogLines::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  const char byte = traits_type::to_char_type(c);
  return xsputn(&byte, 1) == 1 ? c : traits_type::eof();
}

std::streamsize LogLines::xsputn(const char* text, std::streamsize count) {
  out_.write(text, count);
  for (std::streamsize i = 0; i < count; ++i) {
    if (text[i] != '\n') {
      line_ += text[i];
      continue;
    }
    if (listener_) listener_(line_);
    line_.clear();
  }
  // The listener has had its lines even when the write failed.
  return out_ ? count : 0;
}

int LogLines::sync() { return out_.flush() ? 0 : -1; }

}  // namespace tolvek_sim
