#pragma once

#include <filesystem>

namespace tolvek_sim {

class Simulator;

/// Runs a settings file's lines as console lines, so that restored values reach the
/// plug-in through its change handlers. A missing file is fine. False when the file cannot
/// be read or a line failed; the errors are logged.
bool loadSettings(Simulator& simulator, const std::filesystem::path& path);

/// Writes every setting whose save flag is on as a NAME "VALUE" line, replacing the file in
/// one go. False, with the error logged, when it cannot be written.
bool saveSettings(Simulator& simulator, const std::filesystem::path& path);

}  // namespace tolvek_sim
