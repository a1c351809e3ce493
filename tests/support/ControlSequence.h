// The terminal's control sequences (ESC [ ... letter) in what a program wrote to it.
#pragma once

#include <cctype>
#include <cstddef>
#include <string>

namespace tolvek::support {

/// When a control sequence (ESC [, then anything up to a letter) starts at `at` in `text`,
/// the index of its letter, or the text's size when it is cut short; npos when none starts
/// there. What a person sees of a terminal's text is what lies between such sequences.
inline std::size_t controlSequenceEnd(const std::string& text, std::size_t at) {
  if (text[at] != '\x1b' || at + 1 >= text.size() || text[at + 1] != '[') return std::string::npos;
  std::size_t end = at + 2;
  while (end < text.size() && !std::isalpha(static_cast<unsigned char>(text[end]))) ++end;
  return end;
}

}  // namespace tolvek::support
