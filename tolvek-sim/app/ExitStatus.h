// The exit statuses of tolvek-sim, which its command line's help and manual page list.
#pragma once

namespace tolvek_sim {

/// The exit statuses of tolvek-sim.
inline constexpr int kStatusFine = 0;  ///< every line was understood
/// Some line was not, a signal stopped the run, the settings file's lock was not had, or the
/// settings were not saved.
inline constexpr int kStatusLineFailed = 1;
inline constexpr int kStatusUsage = 2;         ///< wrong command line, clashing files, no plug-in
inline constexpr int kStatusOutputFailed = 3;  ///< the log, the trace or a picture failed

}  // namespace tolvek_sim
