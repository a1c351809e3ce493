// Tab's candidates found among the names, a choice or a folder's files, and their shared start.
#include "tolvek-sim/lines/Completion.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "tolvek-sim/text/ConsoleLine.h"

namespace tolvek_sim {

namespace {

/// A candidate for the word: its whole text, and whether more may follow it (a folder).
struct Candidate {
  std::string text;  ///< what the word becomes
  bool open;         ///< a folder: the word goes on after it
};

// An empty prefix matches every name, so Tab on an empty word offers them all.
std::vector<Candidate> namesStartingWith(std::string_view prefix,
                                         const std::vector<std::string>& names) {
  std::vector<Candidate> found;
  for (const std::string& name : names) {
    if (name.starts_with(prefix)) found.push_back({name, false});
  }
  return found;
}

std::vector<Candidate> filesStartingWith(std::string_view prefix) {
  const std::size_t slash = prefix.rfind('/');
  // The slash stays with the folder: "maps/le" splits into "maps/" and "le", and "/et" into "/"
  // and "et".
  const std::string folder(slash == std::string_view::npos ? "" : prefix.substr(0, slash + 1));
  const std::string_view stem = prefix.substr(folder.size());
  std::vector<Candidate> found;
  std::error_code status;
  // The error_code overloads keep a missing or unreadable folder from throwing: the loop ends with
  // what was found so far. "." is only what gets read; it doesn't appear in the candidates.
  for (std::filesystem::directory_iterator entry(folder.empty() ? "." : folder, status), end;
       !status && entry != end; entry.increment(status)) {
    const std::string name = entry->path().filename().string();
    // Names with a leading dot are offered only once the stem itself starts with one.
    if (!name.starts_with(stem) || (name.starts_with('.') && !stem.starts_with('.'))) continue;
    std::error_code kind;
    found.push_back({folder + name, entry->is_directory(kind)});
  }
  return found;
}

// Needs at least one candidate, since it starts from the first and cuts it back at each mismatch:
// "grid" and "gravity" leave "gr".
std::string commonPrefix(const std::vector<Candidate>& candidates) {
  std::string prefix = candidates.front().text;
  for (const Candidate& candidate : candidates) {
    const auto mismatch =
        std::mismatch(prefix.begin(), prefix.end(), candidate.text.begin(), candidate.text.end());
    prefix.erase(mismatch.first, prefix.end());
  }
  return prefix;
}

}  // namespace

Completion complete(std::string_view line, const std::vector<std::string>& names,
                    bool (*takesFile)(std::string_view command),
                    const std::function<std::vector<std::string>(std::string_view name)>& choices) {
  // The last word starts after the last blank outside double quotes.
  std::size_t start = 0;
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '"') quoted = !quoted;
    // After a trailing blank, start equals the line's length, so the word is empty. In `load "my
    // fi` the blank inside the quotes doesn't count, and the word starts at 5, with its quote.
    if (!quoted && (line[i] == ' ' || line[i] == '\t')) start = i + 1;
  }
  const std::string_view typed = line.substr(start);
  const bool typedQuote = typed.starts_with('"');
  std::string word(typedQuote ? typed.substr(1) : typed);
  // Candidates carry no added quotes, so the word is compared without its own.
  word.erase(std::remove(word.begin(), word.end(), '"'), word.end());

  const std::vector<std::string> before = splitConsoleLine(line.substr(0, start)).words;
  std::vector<Candidate> candidates;
  // Only the first word and the one right after it are completed; later words find no candidates.
  // A command that takes a file never reaches `choices`.
  if (before.empty()) {
    candidates = namesStartingWith(word, names);
  } else if (before.size() == 1 && (before[0] == "help" || before[0] == "sim_help")) {
    candidates = namesStartingWith(word, names);
  } else if (before.size() == 1 && takesFile(before[0])) {
    candidates = filesStartingWith(word);
  } else if (before.size() == 1 && choices) {
    candidates = namesStartingWith(word, choices(before[0]));
  }

  // The replacement starts as the typed text, so without candidates onTab sees no change.
  Completion completion{start, std::string(typed), {}};
  if (candidates.empty()) return completion;
  std::sort(candidates.begin(), candidates.end(),
            [](const Candidate& a, const Candidate& b) { return a.text < b.text; });
  // Each candidate starts with the word, so this never falls short of what was typed.
  const std::string sure =
      candidates.size() == 1 ? candidates.front().text : commonPrefix(candidates);
  const bool whole = candidates.size() == 1 && !candidates.front().open;
  const bool needsQuotes = typedQuote || sure.find_first_of(" \t\"") != std::string::npos;
  std::string replacement = needsQuotes ? quotedText(sure) : sure;
  // An open quote stays open until the word is whole.
  if (needsQuotes && !whole) replacement.pop_back();
  // Added after the closing quote is gone, so the slash falls inside the quotes: a folder `my
  // files` gives `"my files/`, and the next Tab looks inside it.
  if (candidates.size() == 1 && candidates.front().open) replacement += '/';
  if (whole) replacement += ' ';
  completion.replacement = replacement;
  // Listed only when the shared start adds nothing to the word; otherwise this Tab just extends
  // it.
  if (candidates.size() > 1 && sure == word) {
    for (const Candidate& candidate : candidates) {
      const std::size_t slash = candidate.text.rfind('/');
      std::string shown =
          slash == std::string::npos ? candidate.text : candidate.text.substr(slash + 1);
      if (candidate.open) shown += '/';
      completion.choices.push_back(std::move(shown));
    }
  }
  return completion;
}

}  // namespace tolvek_sim
