// Text broken between words to a width, with a margin, a gap and a least width for the body.
#include "tolvek-sim/text/Wrap.h"

#include <algorithm>

namespace tolvek_sim {

namespace {

constexpr std::size_t kMargin = 2;      ///< columns before the head
constexpr std::size_t kGap = 2;         ///< least columns between the head and the body
constexpr std::size_t kLeastBody = 20;  ///< columns the body has, however narrow the line

}  // namespace

namespace {

/// Appends the words of `body` to `text`, whose last line holds `at` columns: each line
/// starts at `column` and holds at most `width` columns, unless one word is longer.
void appendWords(std::string& text, std::string_view body, std::size_t at, std::size_t column,
                 std::size_t width) {
  bool lineHasWord = false;
  while (!body.empty()) {
    const std::size_t start = body.find_first_not_of(' ');
    if (start == std::string_view::npos) break;
    body.remove_prefix(start);
    const std::string_view word = body.substr(0, body.find(' '));
    body.remove_prefix(word.size());
    if (lineHasWord && at + 1 + word.size() > width) {
      text += '\n';
      at = 0;
      lineHasWord = false;
    }
    if (!lineHasWord) {
      text.append(column - std::min(column, at), ' ');
      at = std::max(at, column);
    } else {
      text += ' ';
      ++at;
    }
    text += word;
    at += word.size();
    lineHasWord = true;
  }
  text += '\n';
}

}  // namespace

std::string hangingEntry(std::string_view head, std::string_view body, std::size_t column,
                         std::size_t width) {
  std::string text(kMargin, ' ');
  text += head;
  std::size_t at = text.size();
  if (at + kGap > column) {
    text += '\n';
    at = 0;
  }
  appendWords(text, body, at, column, std::max(width, column + kLeastBody));
  return text;
}

namespace {

bool startsCharacter(char byte) { return (static_cast<unsigned char>(byte) & 0xc0) != 0x80; }

}  // namespace

std::string hangingLine(std::string_view line, std::size_t width, std::size_t indent) {
  width = std::max(width, indent + kLeastBody);
  std::string text;
  std::size_t room = width;
  while (true) {
    // The last blank with at most `room` columns before it, else the first blank after them.
    std::size_t columns = 0;
    std::size_t cut = std::string_view::npos;
    std::size_t i = 0;
    for (; i < line.size(); ++i) {
      if (line[i] == ' ' && i > 0 && (columns <= room || cut == std::string_view::npos)) cut = i;
      if (startsCharacter(line[i]) && ++columns > room && cut != std::string_view::npos) break;
    }
    if (i == line.size() && columns <= room) break;
    if (cut == std::string_view::npos) break;
    text.append(line.substr(0, cut));
    text += '\n';
    text.append(indent, ' ');
    line.remove_prefix(cut + 1);
    room = width - indent;
  }
  text.append(line);
  return text;
}

std::string wrapped(std::string_view text, std::size_t width) {
  std::string lines;
  appendWords(lines, text, 0, 0, std::max(width, kLeastBody));
  return lines;
}

}  // namespace tolvek_sim
