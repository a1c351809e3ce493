// A console line split character by character, quotes and their two escapes taken.
#include "tolvek-sim/text/ConsoleLine.h"

namespace tolvek_sim {

// Walks the line once with two flags: inWord says that a word has begun, quoted that blanks belong
// to it. Quotes switch the mode without ending the word, so a"b c"d is the one word ab cd.
ConsoleLine splitConsoleLine(std::string_view line) {
  if (line.ends_with('\r')) line.remove_suffix(1);
  ConsoleLine result;
  std::string word;
  bool inWord = false;
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      if (c == '"') {
        quoted = false;
      } else if (c == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) {
        word += line[++i];
      } else {
        word += c;
      }
    } else if (c == ' ' || c == '\t') {
      if (inWord) result.words.push_back(std::move(word));
      word.clear();
      inWord = false;
    } else {
      // Recorded at the first character, an opening quote included; setting inWord there makes ""
      // count as an empty word.
      if (!inWord) result.wordStarts.push_back(i);
      inWord = true;
      if (c == '"') {
        quoted = true;
      } else {
        word += c;
      }
    }
  }
  // Words already split are dropped, so an error never comes with half a line.
  if (quoted) return {{}, {}, "a double quote is not closed"};
  if (inWord) result.words.push_back(std::move(word));
  return result;
}

std::string quotedText(std::string_view text) {
  std::string word = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') word += '\\';
    word += c;
  }
  return word + "\"";
}

}  // namespace tolvek_sim
