// What Tab does with the word before the cursor: a name, a setting's choice, or a file name.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvek_sim {

/// What Tab does with the word before the cursor.
struct Completion {
  std::size_t start = 0;             ///< where that word starts in the line
  std::string replacement;           ///< the text to put in its place: as far as it is sure
  std::vector<std::string> choices;  ///< what the word may become, to list when Tab got no
                                     ///< further; empty otherwise
};

/// Completes the last word of `line`, the text before the cursor: as the line's first word,
/// or after help, a setting or command of `names`; after a command for which `takesFile`
/// holds, a file name. A word completed in full gets a blank after it (a folder gets a
/// slash instead), and a file name with blanks or quotes gets double quotes around it.
/// After a name for which `choices` gives words, one of them. Choices are listed sorted,
/// files without their folder.
Completion complete(
    std::string_view line, const std::vector<std::string>& names,
    bool (*takesFile)(std::string_view command),
    const std::function<std::vector<std::string>(std::string_view name)>& choices = {});

}  // namespace tolvek_sim
