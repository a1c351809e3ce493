// Edits of a library file for the loader's tests: bytes of its headers changed, or the file cut.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tolvek::test {

/// A range of a library file's bytes: [begin, end).
struct ByteRange {
  std::size_t begin;
  std::size_t end;
};

/// Bytes of a library file set to new values, or the file cut short.
struct LibraryEdit {
  std::vector<std::pair<std::size_t, unsigned char>> bytes;  ///< each offset and its value
  std::size_t size = SIZE_MAX;  ///< the length the file is cut to, when less than its own

  /// The file with the edit made.
  std::string appliedTo(std::string file) const;
  /// "byte 120 = 0x00, byte 121 = 0xff", to name the edit in a failure.
  std::string text() const;
};

/// The headers that the system's loader reads of an ELF library: the ELF header and the
/// program header table.
std::vector<ByteRange> elfHeaders(const std::string& file);
/// The ELF library's dynamic section, as its dynamic segment places it in the file.
ByteRange elfDynamicSection(const std::string& file);
/// The headers that the system's loader reads of a PE library: the DOS header's pointer to
/// the PE header, the file header, the optional header with its data directories, and the
/// section table.
std::vector<ByteRange> peHeaders(const std::string& file);

/// Every edit that sets one byte of `ranges` to one of `values`, leaving out those that
/// change nothing.
std::vector<LibraryEdit> singleByteEdits(const std::string& file,
                                         const std::vector<ByteRange>& ranges,
                                         const std::vector<unsigned char>& values);

/// Where the last of the bytes that an ELF library's load segments map from the file ends.
std::size_t elfLoadedEnd(const std::string& file);
/// Where the last of a PE library's sections' raw data ends.
std::size_t peLoadedEnd(const std::string& file);

/// The file cut to `count` lengths spread evenly before `loadedEnd` (what the loader maps of
/// it), and to the ends of its headers (`headers`) and one byte short of them.
std::vector<LibraryEdit> truncations(const std::string& file, const std::vector<ByteRange>& headers,
                                     std::size_t loadedEnd, std::size_t count);

/// `count` edits of `file` drawn from `seed`, each setting one to four bytes of `ranges`: a
/// third of the values are of the few that break headers most (0x00, 0xff, 0x01, 0x80, 0x7f),
/// a third are any byte, a third are the byte moved by 1 to 8 either way, as an offset or
/// a count slightly off. The same seed gives the same edits on every platform.
std::vector<LibraryEdit> randomEdits(const std::string& file, const std::vector<ByteRange>& ranges,
                                     std::size_t count, std::uint64_t seed);

}  // namespace tolvek::test
