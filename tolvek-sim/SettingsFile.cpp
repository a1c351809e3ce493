/*
 * Restores settings by running a file as console lines, and saves them as lines of the same form.
 */
#include "tolvek-sim/SettingsFile.h"

#include <fstream>
#include <string>
#include <system_error>

#include "tolvek-sim/AtomicFile.h"
#include "tolvek-sim/ConsoleLine.h"
#include "tolvek-sim/Simulator.h"

namespace tolvek_sim {

bool loadSettings(Simulator& simulator, const std::filesystem::path& path) {
  std::error_code status;
  // Only a definite "not there" counts as a missing file; if the check itself fails, the code goes
  // on and tries to open the path.
  if (!std::filesystem::exists(path, status) && !status) return true;
  std::ifstream in;
  // A directory is never opened, so it ends in the same error as an unreadable file.
  if (!std::filesystem::is_directory(path, status)) in.open(path, std::ios::binary);
  if (!in.is_open()) {
    simulator.reportError("cannot read the settings file \"" + path.string() + "\"");
    return false;
  }
  return simulator.runScript(in, path.string());
}

bool saveSettings(Simulator& simulator, const std::filesystem::path& path) {
  std::string text;
  for (const testhost::Setting& setting : simulator.host().console().settings()) {
    if (setting.save) text += setting.name + ' ' + quotedText(setting.value) + '\n';
  }
  std::string error;
  if (AtomicFile::write(path, text, error)) return true;
  simulator.reportError("cannot save the settings: " + error);
  return false;
}

}  // namespace tolvek_sim
