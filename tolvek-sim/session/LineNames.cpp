// The names of a session's lines, the words after each, and the nearest names as a hint.
#include "tolvek-sim/session/LineNames.h"

#include "support/NumberText.h"
#include "tolvek-sim/commands/CommandDefinitions.h"
#include "tolvek-sim/commands/SettingControl.h"
#include "tolvek-sim/text/NearestNames.h"

namespace tolvek_sim {

// The hint and `otherwise` never appear together: `otherwise` is used only when didYouMean()
// returns nothing.
std::string LineNames::noSuchName(std::string_view word, std::string_view otherwise) const {
  const std::string hint = didYouMean(word, names());
  return "there is no setting or command named \"" + support::abbreviated(word) + "\"" +
         (hint.empty() ? std::string(otherwise) : hint);
}

// Built anew at each call, so what was registered since is included. A name held in more than one
// place is listed more than once.
std::vector<std::string> LineNames::names() const {
  std::vector<std::string> names;
  for (const testhost::Setting& setting : console_.settings()) {
    // Settings marked as the host's are left out here and get no choices in choicesOf(), so they
    // are neither hinted at nor completed.
    if (!setting.host) names.push_back(setting.name);
  }
  for (const testhost::Command& command : console_.commands()) names.push_back(command.name);
  for (const SimCommand& command : commands_.all()) names.push_back(command.name);
  return names;
}

bool LineNames::takesFile(std::string_view command) { return tolvek_sim::takesFile(command); }

std::vector<std::string> LineNames::choicesOf(std::string_view name) const {
  // The simulator's own table goes first: a name found there gets its choices from it even when
  // that list is empty, and the console is not asked.
  if (const SimCommand* own = commands_.find(name)) return own->arguments.firstChoices();
  const testhost::Setting* setting = console_.findSetting(name);
  return setting && !setting->host ? settingChoices(*setting) : std::vector<std::string>{};
}

bool LineNames::isCommand(std::string_view word) const {
  // The simulator's table holds settings as well as commands, so finding the word there is not
  // enough; its kind decides.
  const SimCommand* own = commands_.find(word);
  return console_.findCommand(word) != nullptr ||
         (own != nullptr && own->kind == SimCommand::Kind::Command);
}

}  // namespace tolvek_sim
