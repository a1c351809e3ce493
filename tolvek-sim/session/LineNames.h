// The names a session's line may start with, the words that may follow each, and the nearest
// names to a word that names nothing.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "testhost/Console.h"
#include "tolvek-sim/commands/CommandTable.h"

namespace tolvek_sim {

/// The names of a session's lines, from the console's settings and commands (the plug-in's)
/// and the simulator's own table, for help, Tab, the pages and the hint in an error. Reads
/// both as they are when asked, on the session's thread.
class LineNames {
 public:
  /// The names of `console` and `commands`, which must outlive it.
  LineNames(const testhost::Console& console, const CommandTable& commands)
      : console_(console), commands_(commands) {}

  /// Every name a console line can start with: the settings and commands the plug-in
  /// registered and the simulator's settings and commands, in the order help lists them.
  std::vector<std::string> names() const;
  /// The few words that may follow `name`, for Tab to complete: a command's choices
  /// ("arena", "open") or a setting's (settingChoices: "0" and "1" for a switch); empty for
  /// others.
  std::vector<std::string> choicesOf(std::string_view name) const;
  /// True for the simulator's commands whose argument is a file name.
  static bool takesFile(std::string_view command);
  /// The error for a word that names nothing, with the nearest names as a hint, or
  /// `otherwise` when none is near.
  std::string noSuchName(std::string_view word, std::string_view otherwise = "") const;
  /// True when `word` names a command, of the plug-in or the simulator's (not a setting).
  bool isCommand(std::string_view word) const;

 private:
  const testhost::Console& console_;
  const CommandTable& commands_;
};

}  // namespace tolvek_sim
