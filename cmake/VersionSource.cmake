# Writes OUTPUT, a C++ source that defines tolvek_sim::kVersion as VERSION, the project's,
# and tolvek_sim::kRevision as what `git describe` says of the commit at ROOT
# ("v1.0-12-gabc1234abc12", or the commit alone before the first tag), or as empty when ROOT
# is no git checkout of its own (sources from an archive, even unpacked inside another
# repository). Run by every build (tolvek-sim/app/CMakeLists.txt): cmake -DVERSION=...
# -DROOT=... -DOUTPUT=... -P VersionSource.cmake. The file is written only when its text
# changes, so that a build of the same commit compiles nothing again.
#
# The text names the commit alone, so that the same commit gives the same bytes: no
# --dirty, which would follow the tree's edits (and have git refresh its index, a write,
# while the build runs); twelve digits of the commit's name, where git's own default grows
# with the history; and only release tags, v and a number, name versions.
set(revision "")
find_package(Git QUIET)
if(GIT_FOUND AND EXISTS "${ROOT}/.git")
  execute_process(
    COMMAND "${GIT_EXECUTABLE}" -C "${ROOT}" describe --tags --always --abbrev=12
            --match "v[0-9]*"
    OUTPUT_VARIABLE revision
    OUTPUT_STRIP_TRAILING_WHITESPACE
    ERROR_QUIET
    RESULT_VARIABLE failed)
  if(failed)
    set(revision "")
  endif()
endif()
set(text "// Written by cmake/VersionSource.cmake: this program's version and commit.
#include \"tolvek-sim/app/Version.h\"

namespace tolvek_sim {
const char* const kVersion = \"${VERSION}\";
const char* const kRevision = \"${revision}\";
}  // namespace tolvek_sim
")
set(old "")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
endif()
if(NOT old STREQUAL text)
  file(WRITE "${OUTPUT}" "${text}")
endif()
