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
/// system's loader can map whole, or nothing when it is one: the header is checked and every
/// segment with bytes in the file must lie inside it, so that a file cut short is refused
/// before the loader maps pages past its end.
std::optional<std::string> elfLibraryProblem(const FileBytes& file);

/// Why a file is no 64-bit (PE32+, x86-64) Windows DLL whose headers and sections lie
/// inside it, or nothing when it is one.
std::optional<std::string> peLibraryProblem(const FileBytes& file);

/// The problem of the library file at `path` in this platform's format (ELF, or PE on
/// Windows), or nothing when the system's loader may be given it.
std::optional<std::string> libraryFileProblem(const std::filesystem::path& path);

}  // namespace testhost
