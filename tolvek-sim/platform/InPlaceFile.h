// A regular file written over where it stands, all or nothing, its names, owner and bits kept.
#pragma once

#include <filesystem>
#include <string_view>

#include "tolvek-sim/platform/Failure.h"

namespace tolvek_sim {

#if !defined(_WIN32)
/// Writes `text` over the regular file at `target` where it stands, keeping its names, its
/// owner and its bits, all or nothing: the room the text needs past the file's end is taken
/// first (fallocate, or where the file system has none, by writing that part first), so
/// that a full disk fails before a byte of the file changed, and a write that fails later is
/// undone with the file's old bytes. A reader that does not lock may see a part meanwhile.
/// The system's reason when it fails, and the file keeps what it held.
Expected<> writeInPlace(const std::filesystem::path& target, std::string_view text);

/// The steps of writeInPlace that a test may make fail, as a failing disk would.
enum class InPlaceStep { Write, Cut, Flush };
/// For tests, on one thread: makes the `count`-th call of `step` from now on fail with EIO,
/// a write after writing the first half of what it was given, and no later one; 0 makes
/// none fail. Each step of a write costs one test of a number when none is to fail.
void failInPlaceStep(InPlaceStep step, int count);
#endif

}  // namespace tolvek_sim
