// The pieces of writeWholeFile alike on every system: the temporary file that takes a
// file's place, and the write straight to a device.
#pragma once

#include <filesystem>
#include <string_view>

#include "tolvek-sim/platform/Failure.h"
#include "tolvek-sim/platform/WriteWholeFile.h"

namespace tolvek_sim::whole_file {

/// The folder that holds `file`: "." for a bare name.
std::filesystem::path directoryOf(const std::filesystem::path& file);

/// What a new file takes over from the one it is to replace.
struct Inherited {
  bool exact = false;    ///< it takes the bits below; otherwise those the creation mask leaves
  unsigned mode = 0666;  ///< the permission bits
  unsigned owner = 0;    ///< on Linux, for root: the owner's user id
  unsigned group = 0;    ///< on Linux: the group's id
};

/// Gives the temporary file open as `descriptor` what it inherits, once the creation mask has
/// taken bits away: on Linux the old file's bits, group and (for root) owner; nothing on
/// Windows, where ReplaceFile carries them over. False, the reason in errno, when it cannot.
/// Each system's WriteWholeFile_*.cpp defines it.
bool inherit(int descriptor, const Inherited& inherited);

/// Writes `text` to a new temporary file beside `target` with what it inherits, flushed to
/// disk: its path, or why it could not be written. Removes first, once for each target in a
/// run, the temporary files that runs killed meanwhile left beside it.
Expected<std::filesystem::path> writeTemporary(const std::filesystem::path& target,
                                               std::string_view text, const Inherited& inherited);

/// Makes a new file beside `target`, as writeTemporary would, and removes it: the system's
/// reason when it cannot be made.
Expected<> madeAndRemoved(const std::filesystem::path& target);

/// Writes to a file that cannot be replaced: a device, a pipe.
Expected<WriteResult> writeDirectly(const std::filesystem::path& target, std::string_view text);

}  // namespace tolvek_sim::whole_file
