// The plug-in library a fuzz target loads, and its pinning so libFuzzer's counters stay mapped.
#pragma once

#include <filesystem>
#include <iosfwd>

namespace tolvek_sim {
class Simulator;
}

namespace tolvek::fuzz {

/// The plug-in library built beside the running fuzz executable.
std::filesystem::path builtPlugin();

/// Opens the built plug-in for the rest of the process, before the first input. libFuzzer
/// keeps the addresses of each loaded library's coverage counters, so the library must stay
/// mapped while hosts load and unload it for every input; they then only count references.
void pinBuiltPlugin();

/// Loads the built plug-in into `session`, which writes its log to `log`: a plug-in that
/// does not load ends the run with that log, since every input needs it loaded.
void loadBuiltPlugin(tolvek_sim::Simulator& session, const std::ostringstream& log);

}  // namespace tolvek::fuzz
