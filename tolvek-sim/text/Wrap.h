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

}  // namespace tolvek_sim
