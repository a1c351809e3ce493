// Text as roff, the manual page's language, reads it: escaped, in bold or in italics.
#pragma once

#include <string>

namespace tolvek_sim {

/// `text` as roff reads it back: a backslash is an escape of its own, a dash is a minus sign
/// (so that options copied from the page are typed right), and a line that starts with a
/// dot or an apostrophe is not a request.
std::string roff(const std::string& text);
/// `text` in bold, escaped.
std::string bold(const std::string& text);
/// `text` in italics, escaped.
std::string italic(const std::string& text);

}  // namespace tolvek_sim
