#pragma once

namespace tolvek_sim {

/// This program's version, as the build gives it.
inline constexpr const char* kVersion = TOLVEK_VERSION;

}  // namespace tolvek_sim
