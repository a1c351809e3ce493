// The bash completion script written out from the command line's facts, option by option.
#include "tolvek-sim/reference/BashCompletion.h"

namespace tolvek_sim {

namespace {

/// The words with `separator` between them: " " for a list of words, " | " for a case's patterns.
std::string joined(const std::vector<std::string>& words, const std::string& separator) {
  std::string text;
  // The separator goes in front of each word once there is text: "a" and "b" with " | " give "a |
  // b", and no words give an empty text.
  for (const std::string& word : words) text += (text.empty() ? "" : separator) + word;
  return text;
}

/// A branch of the case on the word before the cursor: for the options `names`, `body`
/// fills in the completion, and the function returns.
std::string caseBranch(const std::vector<std::string>& names, const std::string& body) {
  // `names` must not be empty, as bash rejects a branch without a pattern; hence the empty() tests
  // before the shared branches are added.
  return "    " + joined(names, " | ") + ")\n" + body +
         "      return\n"
         "      ;;\n";
}

}  // namespace

std::string bashCompletion(const CommandLineFacts& facts) {
  std::vector<std::string> names;
  std::vector<std::string> fileOptions;
  std::vector<std::string> otherValued;
  std::string fixedWords;
  bool scriptIsFile = false;
  for (const OptionFacts& option : facts.options) {
    // An entry without names describes the plain argument, not an option: it only decides what the
    // script's last line offers.
    if (option.names.empty()) {
      scriptIsFile = option.takesFile;
      continue;
    }
    // Names are gathered before the test for a value, so options that take none are offered too;
    // they just get no branch.
    names.insert(names.end(), option.names.begin(), option.names.end());
    if (option.valueName.empty()) continue;
    if (!option.words.empty()) {
      // Each word list needs a branch of its own, while file options share one. For a,b,c the
      // script sets listed to "a,b," and completes "c"; -P puts the earlier words back in front of
      // each match.
      fixedWords += caseBranch(option.names,
                               "      # A comma list: the word after the last comma is completed.\n"
                               "      local listed=\n"
                               "      [[ $cur == *,* ]] && listed=${cur%,*},\n"
                               "      mapfile -t COMPREPLY < <(compgen -P \"$listed\" -W \"" +
                                   joined(option.words, " ") + "\" -- \"${cur##*,}\")\n");
    } else if (option.takesFile) {
      fileOptions.insert(fileOptions.end(), option.names.begin(), option.names.end());
    } else {
      otherValued.insert(otherValued.end(), option.names.begin(), option.names.end());
    }
  }
  // For "tolvek-sim --x=ab" the words are tolvek-sim, --x, = and ab, with the cursor's at 3. Word
  // 2 is the =, so prev becomes word 1, --x, and the case finds its branch.
  std::string script =
      "# The bash completion of tolvek-sim's command line, written by the build from its "
      "options.\n"
      "\n"
      "# Files, as names of files are shown and quoted; outside a completion (a test that "
      "calls\n"
      "# the function) there is nothing to tell bash.\n"
      "_tolvek_sim_files() {\n"
      "  compopt -o filenames 2>/dev/null\n"
      "  mapfile -t COMPREPLY < <(compgen -f -- \"$1\")\n"
      "}\n"
      "\n"
      "_tolvek_sim() {\n"
      "  local cur=${COMP_WORDS[COMP_CWORD]} prev=\n"
      "  ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}\n"
      "  # bash splits --option=value at the =, a word of its own.\n"
      "  if [[ $cur == = ]]; then\n"
      "    cur=\n"
      "  elif [[ $prev == = ]] && ((COMP_CWORD > 1)); then\n"
      "    prev=${COMP_WORDS[COMP_CWORD - 2]}\n"
      "  fi\n"
      "  case $prev in\n";
  if (!fileOptions.empty()) {
    script += caseBranch(fileOptions, "      _tolvek_sim_files \"$cur\"\n");
  }
  script += fixedWords;
  // An empty reply keeps option names and files from being offered where a free value is due.
  if (!otherValued.empty()) {
    script += caseBranch(otherValued, "      COMPREPLY=()\n");
  }
  script +=
      "  esac\n"
      "  if [[ $cur == -* ]]; then\n"
      "    mapfile -t COMPREPLY < <(compgen -W \"" +
      joined(names, " ") +
      "\" -- \"$cur\")\n"
      "    return\n"
      "  fi\n";
  // Reached when the word neither follows an option with a value nor starts with a dash.
  script += scriptIsFile ? "  _tolvek_sim_files \"$cur\"\n" : "  COMPREPLY=()\n";
  return script +
         "}\n"
         "\n"
         "complete -F _tolvek_sim tolvek-sim\n";
}

}  // namespace tolvek_sim
