// Text wrapped for a terminal: help's hanging entries, paragraphs, and long lines of the log.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tolvek_sim {

/// One entry of a listing: `head` from column 2, then `body` from column `column`, its words
/// wrapped to lines of at most `width` columns, each later line indented to `column` too. A
/// head too long to leave a gap before `column` puts the body on the lines below it. A word
/// longer than a line stands alone on its line, and the body has 20 columns at least, however
/// narrow `width`. The text ends with a newline.
std::string hangingEntry(std::string_view head, std::string_view body, std::size_t column,
                         std::size_t width);

/// `text` as lines of at most `width` columns (20 at least), broken between words; it ends
/// with a newline.
std::string wrapped(std::string_view text, std::size_t width);

/// `line` (one line, without its end) broken at blanks into lines of at most `width`
/// columns (`indent` plus 20 at least), each after the first indented by `indent` blanks, as
/// a terminal shows a long line of the log; a line that fits comes back as it is. Only a
/// blank is a break, so an escape (`\x1b`) or a number stays whole; a word longer than a line
/// stands alone on it. A column is a character: a byte that starts one in UTF-8.
std::string hangingLine(std::string_view line, std::size_t width, std::size_t indent);

}  // namespace tolvek_sim
