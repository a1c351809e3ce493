// A console line split into words at blanks, double quotes grouping a word that holds them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvek_sim {

/// A console line split into words: at blanks (spaces and tabs), with double quotes
/// grouping a word that may hold blanks ("  x 300  "). Inside quotes, \" stands for a quote
/// and \\ for a backslash; any other backslash is kept as it is. A carriage return at the
/// end is dropped, so that scripts written on Windows read alike.
struct ConsoleLine {
  std::vector<std::string> words;       ///< empty for a blank line
  std::vector<std::size_t> wordStarts;  ///< where in the line each word begins
  std::string error;                    ///< why the line could not be split; words empty then

  /// True for a line with nothing to run: blank, or a first word starting with '#'.
  bool skipped() const { return error.empty() && (words.empty() || words[0].starts_with('#')); }
};

ConsoleLine splitConsoleLine(std::string_view line);

/// The text as one quoted word of a console line: "x 300" for x 300.
std::string quotedText(std::string_view text);

}  // namespace tolvek_sim
