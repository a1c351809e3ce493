// Why a file is no library this platform's loader may be given, from its first bytes alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace testhost {

/// How many bytes from its start a library file's check reads: its headers, with the table
/// of its segments or sections, which follow them in every library a linker makes.
inline constexpr std::size_t kLibraryStartBytes = 4096;

/// Why a file whose first bytes are `start` (the first kLibraryStartBytes, or all of a
/// shorter file) of `fileSize` in all is no 64-bit x86-64 (or, built there, AArch64) ELF
/// shared library, told as a person would want to know it: empty, cut short, no library at
/// all, a Windows one, 32-bit, big-endian, a program, for another processor. Nothing when it
/// starts as one: what the loader then makes of the rest is for a load in a child process to
/// find out (probeLoad).
std::optional<std::string> elfStartProblem(std::string_view start, std::uint64_t fileSize);

/// The same for a 64-bit Windows DLL (PE32+) for x86-64: empty, cut short, no library at all,
/// a Linux one, without its PE header, 32-bit, a program, for another processor.
std::optional<std::string> peStartProblem(std::string_view start, std::uint64_t fileSize);

/// The problem of the library file at `path` for this platform's loader (elfStartProblem, or
/// peStartProblem on Windows), or nothing when the loader may be given it. A path that names
/// no regular file says what it names instead (a folder, a FIFO, a device), found without
/// waiting on it.
std::optional<std::string> libraryFileProblem(const std::filesystem::path& path);

}  // namespace testhost
