#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "testhost/ImageBytes.h"
#include "testhost/LibraryImage.h"

namespace testhost::elf {

/// Segment types (p_type) that the loader or the runtime reads.
enum SegmentType : std::uint32_t {
  kLoadSegment = 1,
  kDynamicSegment = 2,
  kNoteSegment = 4,
  kProgramHeaderSegment = 6,
  kTlsSegment = 7,
  kEhFrameSegment = 0x6474e550,
  kRelroSegment = 0x6474e552,
  kPropertySegment = 0x6474e553,
};

/// Segment permission bits (p_flags).
enum SegmentFlag : std::uint32_t { kExecutable = 1, kWritable = 2, kReadable = 4 };

/// One entry of the program header table.
struct Segment {
  std::size_t index;         ///< its place in the table, from 0
  std::uint32_t type;        ///< p_type
  std::uint32_t flags;       ///< p_flags
  std::uint64_t offset;      ///< p_offset: where its bytes start in the file
  std::uint64_t address;     ///< p_vaddr: where they go, from the library's base
  std::uint64_t fileSize;    ///< p_filesz
  std::uint64_t memorySize;  ///< p_memsz
  std::uint64_t alignment;   ///< p_align
  std::string name() const;  ///< "segment 3", for messages
};

/// The program header table's place in the file, from the ELF header.
struct ProgramHeaderTable {
  std::uint64_t offset;  ///< e_phoff
  std::size_t entries;   ///< e_phnum
  ImageBytes bytes;      ///< the table as the file holds it
};

/// A library's segments and its memory as the system's loader maps it: each load segment's
/// bytes from the file, then zeros up to its memory size.
class ElfImage {
 public:
  ElfImage(const FileBytes& file, ImageBytes header, ProgramHeaderTable table,
           std::vector<Segment> segments);

  const FileBytes& file() const { return file_; }
  /// The ELF header as the file holds it.
  const ImageBytes& header() const { return header_; }
  const ProgramHeaderTable& table() const { return table_; }
  const std::vector<Segment>& segments() const { return segments_; }
  /// The load segments, in the table's order, which the checks require to be address order.
  const std::vector<Segment>& loads() const { return loads_; }

  /// The load segment whose memory holds all of [address, address + size), or null.
  const Segment* loadHolding(std::uint64_t address, std::uint64_t size) const;
  /// The load segment whose bytes from the file hold all of [address, address + size) and
  /// that the loader maps readable, or null.
  const Segment* readableHolding(std::uint64_t address, std::uint64_t size) const;
  /// `size` bytes of the mapped library at `address`, when a readable load segment holds
  /// them in its bytes from the file.
  std::optional<ImageBytes> read(std::uint64_t address, std::uint64_t size) const;
  /// The last segment of `type`, or null.
  const Segment* last(std::uint32_t type) const;

 private:
  const FileBytes& file_;
  ImageBytes header_;
  ProgramHeaderTable table_;
  std::vector<Segment> segments_;
  std::vector<Segment> loads_;
};

/// The library's image, or nothing with `problem` set to why its ELF header or program
/// header table is not one of a library for this machine, or would crash the system's loader
/// or keep it from mapping the library whole. `file` must outlive the image.
std::optional<ElfImage> elfImage(const FileBytes& file, std::string& problem);

}  // namespace testhost::elf
