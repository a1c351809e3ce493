// The history's folder found from XDG_STATE_HOME, when absolute, or from HOME.
#include "tolvek-sim/lines/HistoryPath.h"

#include <string_view>

namespace tolvek_sim {

std::optional<std::filesystem::path> historyPath(const char* xdgStateHome, const char* home) {
  std::filesystem::path state;
  // A relative XDG_STATE_HOME is to be ignored: it would mean a new folder in every
  // working directory.
  if (xdgStateHome != nullptr && std::filesystem::path(xdgStateHome).is_absolute()) {
    state = xdgStateHome;
  } else if (home != nullptr && !std::string_view(home).empty()) {
    state = std::filesystem::path(home) / ".local" / "state";
  } else {
    return std::nullopt;
  }
  return state / "tolvek-sim" / "history";
}

}  // namespace tolvek_sim
