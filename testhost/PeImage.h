#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "testhost/ImageBytes.h"
#include "testhost/LibraryImage.h"

namespace testhost::pe {

/// Section characteristics (IMAGE_SCN_*) that the loader maps by.
enum SectionFlag : std::uint32_t {
  kCode = 0x20,
  kZeros = 0x80,
  kExecutable = 0x20000000,
  kReadable = 0x40000000,
  kWritable = 0x80000000,
};

/// Data directory indexes (IMAGE_DIRECTORY_ENTRY_*).
enum Directory : std::size_t {
  kExports = 0,
  kImports = 1,
  kExceptions = 3,
  kCertificates = 4,
  kRelocations = 5,
  kThreadLocals = 9,
  kLoadConfiguration = 10,
};

/// A section header (IMAGE_SECTION_HEADER).
struct Section {
  std::size_t index;              ///< its place in the table, from 0
  std::string name;               ///< its name, as far as it is plain
  std::uint32_t virtualSize;      ///< VirtualSize
  std::uint32_t address;          ///< VirtualAddress, from the image's base
  std::uint32_t rawSize;          ///< SizeOfRawData
  std::uint32_t rawOffset;        ///< PointerToRawData
  std::uint32_t characteristics;  ///< Characteristics

  /// How many bytes it takes in memory: its virtual size, or its raw size without one.
  std::uint32_t memorySize() const { return virtualSize != 0 ? virtualSize : rawSize; }
  /// How many of them the loader takes from the file.
  std::uint32_t fileBytes() const { return rawSize < memorySize() ? rawSize : memorySize(); }
  /// "section .rdata", or "section 2" when its name is not plain, for messages.
  std::string label() const;
};

/// A data directory entry: where a table lies in the image, and its size.
struct DataDirectory {
  std::uint32_t address;
  std::uint32_t size;
};

/// A DLL's headers and sections, and its memory as the system's loader maps it: the headers,
/// then each section's bytes from the file and zeros up to its virtual size.
class PeImage {
 public:
  const FileBytes* file = nullptr;         ///< the file, which must outlive the image
  std::uint64_t imageBase = 0;             ///< ImageBase: where it asks to be mapped
  std::uint32_t sizeOfImage = 0;           ///< SizeOfImage
  std::uint32_t sizeOfHeaders = 0;         ///< SizeOfHeaders
  std::uint32_t entryPoint = 0;            ///< AddressOfEntryPoint, 0 for none
  std::vector<Section> sections;           ///< in the table's order, which is address order
  std::vector<DataDirectory> directories;  ///< as many as the header gives

  /// The directory at `index`, empty when the header gives none there.
  DataDirectory directory(std::size_t index) const;
  /// The section whose memory holds all of [address, address + size), or null.
  const Section* holding(std::uint64_t address, std::uint64_t size) const;
  /// `size` bytes of the mapped image at `address`, when the headers or one section's bytes
  /// from the file hold them all: what the loader reads is never only the zeros past them.
  std::optional<ImageBytes> read(std::uint64_t address, std::uint64_t size) const;
  /// The NUL-terminated string at `address`, when the headers or one section's bytes from
  /// the file hold it whole.
  std::optional<std::string> string(std::uint64_t address) const;
  /// True when [address, address + size) lies in a section that the loader maps `flags`.
  bool in(std::uint64_t address, std::uint64_t size, std::uint32_t flags) const;
  /// The image-relative address of the absolute address `value`, as it is before the image
  /// is moved, or nothing when it lies outside the image.
  std::optional<std::uint64_t> relative(std::uint64_t value) const;
};

/// The DLL's image, or nothing with `problem` set to why its headers or sections are not
/// those of a 64-bit Windows DLL for this machine that the loader can map whole.
std::optional<PeImage> peImage(const FileBytes& file, std::string& problem);

/// Why what the loader reads and runs through the data directories while it loads the DLL
/// would crash it: the directories themselves, the imports, base relocations, thread-local
/// data and its callbacks, exports, function table and entry point. Nothing when none.
std::optional<std::string> directoriesProblem(const PeImage& image);

}  // namespace testhost::pe
