// This program's version and the commit it was built from.
#pragma once

namespace tolvek_sim {

/// This program's version, the project's (cmake/VersionSource.cmake writes both).
extern const char* const kVersion;

/// The commit built, as `git describe` names it ("v1.0-12-gabc1234abc12"); empty when the
/// sources came without their git history.
extern const char* const kRevision;

}  // namespace tolvek_sim
