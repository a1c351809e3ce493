#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace testhost {

/// A file's bytes, read on demand: the checks below look at its headers only.
struct FileBytes {
  std::uint64_t size;  ///< the file's length in bytes
  /// Copies `count` bytes from `offset` to `out`; false when they cannot be read. Called
  /// only for ranges inside the file.
  std::function<bool(std::uint64_t offset, std::size_t count, unsigned char* out)> read;
};

/// Why a file is no 64-bit little-endian ELF shared library for this machine that the
/// system's loader can map, relocate and start without crashing, or nothing when it is one.
/// Checked are the headers and segments as the loader maps them, what it reads through the
/// dynamic section before it runs the library's code (strings, symbols, hash tables,
/// versions, relocations) and the functions it then calls; and, where the library keeps its
/// section headers, that the program headers and the dynamic section describe the same
/// layout, so that the loader maps, relocates and calls what was built.
std::optional<std::string> elfLibraryProblem(const FileBytes& file);

/// Why a file is no 64-bit (PE32+, x86-64) Windows DLL that the system's loader can map and
/// start without crashing, or nothing when it is one: its headers, alignments and image base
/// as the format requires, its sections one after another inside the image and the file
/// with the access they need, and what the loader reads and calls through the data
/// directories (imports, base relocations, thread-local data, exports, entry point).
std::optional<std::string> peLibraryProblem(const FileBytes& file);

/// The problem of the library file at `path` in this platform's format (ELF, or PE on
/// Windows), or nothing when the system's loader may be given it. A path that names no
/// regular file says what it names instead (a folder, a FIFO, a device), found without
/// waiting on it.
std::optional<std::string> libraryFileProblem(const std::filesystem::path& path);

}  // namespace testhost
