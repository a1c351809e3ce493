// Where the console keeps the lines typed between sessions, in the user's state folder.
#pragma once

#include <filesystem>
#include <optional>

namespace tolvek_sim {

/// Where the console keeps the lines typed, between sessions: tolvek-sim/history in the
/// user's state folder, $XDG_STATE_HOME when that is an absolute path, else
/// ~/.local/state. Given the two variables' values (null when unset); nothing when
/// neither names a folder.
std::optional<std::filesystem::path> historyPath(const char* xdgStateHome, const char* home);

}  // namespace tolvek_sim
