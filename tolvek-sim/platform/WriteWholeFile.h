// A file written in full or not at all, replacing what is there or only where nothing is.
#pragma once

#include <filesystem>
#include <string_view>

#include "tolvek-sim/platform/Failure.h"

namespace tolvek_sim {

/// How new text takes a file's place.
enum class Placement {
  Replace,     ///< whatever file is there is replaced
  CreateOnly,  ///< only where no file is: one that appeared meanwhile is left alone
};

/// What became of writing a file whole that did not fail (when it failed, nothing changed).
enum class WriteResult {
  Written,  ///< the file holds the text
  Exists,   ///< CreateOnly found a file there; nothing changed
};

/// Writes `text` to `path` in full or not at all. The text goes to a temporary file of this
/// run beside it, created afresh under a name no other run uses (".NAME.PID.N.tmp"), flushed
/// to disk and given the old file's permission bits and group (and, for root, its owner); it
/// then takes the file's place in one step, so that a reader sees the old file or the new one
/// and never a part. On Linux a file that no new file can stand in for, one with other names
/// (hard links), of an owner or group this user cannot give a file, or in a folder this user
/// may not write, is written where it stands instead (writeInPlace), all or nothing as well:
/// a reader may then see a part, so callers that share such a file hold its lock
/// (LockedFile). A file this user may not write is left alone. The temporary files that runs
/// killed meanwhile left beside the file, of processes no longer running and older than ten
/// minutes, are removed first, once for each file in a run. A link is followed: the file it
/// names is replaced, or created when it is missing, and the link stays. What is neither a
/// regular file nor absent (a device such as /dev/null, a pipe) is written directly. On
/// Windows, ReplaceFile carries the old file's attributes and access rules over, and a
/// read-only file is not replaced. The system's reason when it fails.
Expected<WriteResult> writeWholeFile(const std::filesystem::path& path, std::string_view text,
                                     Placement placement);

/// Whether writeWholeFile could write `path` now, found before anything is written and
/// without changing a file there: fine when it could, else the system's reason ("Permission
/// denied", "Read-only file system"). Where it would make a new file (the file missing, or
/// one a new file replaces), a file is made beside it and removed again; a file it would
/// write where it stands, a device or a pipe must be writable as they are. A FIFO is not
/// opened, so no reader is waited for.
Expected<> checkWritable(const std::filesystem::path& path);

/// True when `path` names something that is there and is neither a regular file nor a
/// folder: a device (/dev/null, or NUL on Windows), a pipe. Such a thing is written
/// directly, never replaced.
bool isDevice(const std::filesystem::path& path);

/// The file a path names once links are followed: its canonical path when it is there, and
/// otherwise its folder as far as that is there with the last name appended, a link to
/// what is missing counting as its target (writing through the link creates that). What the
/// system opens though its links lead to no name (/dev/stdout of a pipe, whose
/// /proc/self/fd/1 reads "pipe:[...]") is its own target.
std::filesystem::path followedLinks(const std::filesystem::path& path);

}  // namespace tolvek_sim
