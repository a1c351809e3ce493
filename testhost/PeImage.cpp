/*
 * Parses the headers of a 64-bit Windows library into a PeImage and answers questions about
 * addresses in it by reading the file, without mapping it. peImage works from the DOS header to
 * the PE header, the optional header and the section table, and each step tests the sizes and
 * offsets that the next one uses. The first failure is left in `problem` and nothing is returned.
 * The lookups afterwards turn addresses relative to the image base into sections or file offsets,
 * and depend on the section layout that peImage has enforced.
 */
#include "testhost/PeImage.h"

#include <algorithm>
#include <cstring>

namespace testhost::pe {

namespace {

/// The processor this host runs on, as PE names it; 0 where it is not known.
#if defined(__x86_64__) || defined(_M_X64)
constexpr std::uint16_t kPeMachine = 0x8664;
#elif defined(__aarch64__) || defined(_M_ARM64)
// The value for 64-bit ARM.
constexpr std::uint16_t kPeMachine = 0xaa64;
#else
// Turns off the processor check in peImage, so a library for another machine is not refused there.
constexpr std::uint16_t kPeMachine = 0;
#endif

// Its last 4 bytes, at 0x3c, give the offset of the PE header.
constexpr std::size_t kDosHeaderSize = 64;
constexpr std::size_t kFileHeaderSize = 24;  // with the "PE\0\0" signature
// The part of a 64-bit optional header before the data directories; its last field, at 108, is
// their count.
constexpr std::size_t kOptionalHeaderFixedSize = 112;
constexpr std::size_t kSectionHeaderSize = 40;
constexpr std::size_t kDirectoryCount = 16;
constexpr std::uint16_t kPe32PlusMagic = 0x20b;
constexpr std::uint16_t kExecutableImage = 0x0002;
constexpr std::uint16_t kDllFlag = 0x2000;
/// The most sections the system's loader takes.
constexpr std::uint16_t kMostSections = 96;
constexpr std::uint64_t kPageSize = 4096;
/// Images are mapped at multiples of the allocation granularity.
constexpr std::uint64_t kImageBaseAlignment = 0x10000;
/// The end of the address space that a 64-bit process's user code has.
constexpr std::uint64_t kUserSpaceEnd = 0x7fffffff0000;

// A power of two has a single bit set, so clearing the lowest one leaves zero: 0x1000 & 0xfff is
// 0, while 0x1800 & 0x17ff is 0x1000. Zero is excluded, which keeps it from becoming a divisor
// later.
bool powerOfTwo(std::uint64_t value) { return value != 0 && (value & (value - 1)) == 0; }

// `alignment` must be a power of two, as the mask relies on it. 0x1234 aligned to 0x1000 gives
// 0x2000, and 0x2000 stays as it is. Callers pass 64-bit sums of 32-bit fields, so the addition
// cannot overflow.
std::uint64_t alignUp(std::uint64_t value, std::uint64_t alignment) {
  return (value + alignment - 1) & ~(alignment - 1);
}

/// The section name's printable part, from its 8 bytes.
std::string sectionName(const ImageBytes& table, std::size_t at) {
  std::string name;
  // A name of full length has no closing zero, hence the bound of 8.
  for (std::size_t i = 0; i < 8 && table[at + i] != 0; ++i) {
    const unsigned char c = table[at + i];
    // One blank, control or non-ASCII byte discards the whole name, and label() then shows the
    // section's number instead.
    if (c <= ' ' || c >= 0x7f) return {};
    name += static_cast<char>(c);
  }
  return name;
}

/// Why the alignments are not those the format allows, or nothing.
std::optional<std::string> alignmentProblem(std::uint32_t sectionAlignment,
                                            std::uint32_t fileAlignment) {
  // The powers of two are settled first: the remainders and alignUp in peImage and sectionProblem
  // depend on them.
  if (!powerOfTwo(sectionAlignment)) {
    return "its section alignment (" + hex(sectionAlignment) + ") is no power of two";
  }
  if (!powerOfTwo(fileAlignment)) {
    return "its file alignment (" + hex(fileAlignment) + ") is no power of two";
  }
  // Below the page size, sections cannot be mapped separately, so file and memory must share one
  // layout: 0x200 with 0x200 passes, 0x200 with 0x400 does not. The range of 512 bytes to 64 KiB
  // does not apply here.
  if (sectionAlignment < kPageSize) {
    if (fileAlignment != sectionAlignment) {
      return "its section alignment is below the page size, but its file alignment is not "
             "the same";
    }
    return std::nullopt;
  }
  if (fileAlignment < 512 || fileAlignment > 0x10000) {
    return "its file alignment (" + hex(fileAlignment) + ") is not between 512 bytes and 64 KiB";
  }
  if (fileAlignment > sectionAlignment) {
    return "its file alignment is larger than its section alignment";
  }
  return std::nullopt;
}

/// Why a section is not where the loader maps it, one after the other from the headers on,
/// or its raw data not inside the file; nothing when it is.
std::optional<std::string> sectionProblem(const Section& section, std::uint64_t expected,
                                          std::uint32_t fileAlignment, std::uint32_t sizeOfImage,
                                          std::uint64_t fileSize) {
  // Equality rules out gaps as well as overlaps, so an address belongs to at most one section and
  // the lookups can stop at the first match.
  if (section.address != expected) {
    return section.label() + " is not where the one before it ends (" + hex(expected) + ")";
  }
  // Added in 64 bits, since two 32-bit fields could wrap and appear to fit.
  if (std::uint64_t{section.address} + section.memorySize() > sizeOfImage) {
    return section.label() + " reaches past the image's size (SizeOfImage)";
  }
  if ((section.characteristics & kReadable) == 0) {
    return section.label() + " is not readable, though the loader and the code read it";
  }
  if ((section.characteristics & kZeros) != 0 && (section.characteristics & kWritable) == 0) {
    return section.label() + " holds zeros to be written but is not writable";
  }
  // A section without raw data, such as one of zeros, is complete in memory alone, so the checks
  // on the file are skipped.
  if (section.rawSize == 0) {
    if (section.rawOffset != 0) return section.label() + " has an offset for raw data it lacks";
    return std::nullopt;
  }
  if (section.rawOffset % fileAlignment != 0 || section.rawSize % fileAlignment != 0) {
    return section.label() + "'s raw data is not aligned to the file alignment";
  }
  return outsideFile(section.label(), section.rawOffset, section.rawSize, fileSize);
}

}  // namespace

std::string Section::label() const {
  return "section " + (name.empty() ? std::to_string(index) : name);
}

DataDirectory PeImage::directory(std::size_t index) const {
  // A file may list fewer than 16 directories. One it lacks reads as zeros, which callers take as
  // absent.
  return index < directories.size() ? directories[index] : DataDirectory{0, 0};
}

// Measures by size in memory, so it accepts addresses that have no bytes in the file, where `read`
// finds nothing. The range must fit in a single section, and the headers belong to none.
const Section* PeImage::holding(std::uint64_t address, std::uint64_t size) const {
  for (const Section& section : sections) {
    // The comparison comes first because the unsigned subtraction would wrap for an address below
    // the section.
    if (address >= section.address &&
        inside(address - section.address, size, section.memorySize())) {
      return &section;
    }
  }
  return nullptr;
}

std::optional<ImageBytes> PeImage::read(std::uint64_t address, std::uint64_t size) const {
  // The headers are mapped at the start of the image, so there an address is also the file offset.
  if (inside(address, size, sizeOfHeaders)) {
    // Allocated only after the range has been found to fit, so a huge size taken from the file is
    // refused before it costs memory. A size of 0 gives empty bytes without touching the file.
    ImageBytes bytes(static_cast<std::size_t>(size));
    if (size > 0 && !file->read(address, bytes.size(), bytes.data())) return std::nullopt;
    return bytes;
  }
  for (const Section& section : sections) {
    if (address < section.address ||
        !inside(address - section.address, size, section.fileBytes())) {
      continue;
    }
    ImageBytes bytes(static_cast<std::size_t>(size));
    // Moves the address from memory to file: in a section at 0x2000 with raw data at 0x600,
    // address 0x2010 is read at 0x610.
    if (size > 0 &&
        !file->read(section.rawOffset + (address - section.address), bytes.size(), bytes.data())) {
      return std::nullopt;
    }
    return bytes;
  }
  return std::nullopt;
}

// Reads up to a zero byte, which is left out of the result. Text that reaches the end of its
// section's file bytes, or of the headers, without one gives nothing.
std::optional<std::string> PeImage::string(std::uint64_t address) const {
  std::uint64_t end = 0;
  if (inside(address, 1, sizeOfHeaders)) end = sizeOfHeaders;
  for (const Section& section : sections) {
    if (address >= section.address && address - section.address < section.fileBytes()) {
      end = std::uint64_t{section.address} + section.fileBytes();
    }
  }
  // No range holds the address. A range that does cannot end at 0, so 0 can stand for this.
  if (end == 0) return std::nullopt;
  std::string text;
  for (std::uint64_t at = address; at < end; at += 256) {
    // The last chunk is cut to what remains: with 300 bytes left, 256 are read and then 44. Asking
    // for more would make `read` refuse the range even though the text may end inside it.
    const std::optional<ImageBytes> chunk = read(at, std::min<std::uint64_t>(256, end - at));
    if (!chunk) return std::nullopt;
    const auto* nul =
        static_cast<const unsigned char*>(std::memchr(chunk->data(), 0, chunk->size()));
    text.append(chunk->data(), nul != nullptr ? nul : chunk->data() + chunk->size());
    if (nul != nullptr) return text;
  }
  return std::nullopt;
}

bool PeImage::in(std::uint64_t address, std::uint64_t size, std::uint32_t flags) const {
  const Section* section = holding(address, size);
  // Every bit in `flags` must be set, and the whole range must lie in one section.
  return section != nullptr && (section->characteristics & flags) == flags;
}

std::optional<std::uint64_t> PeImage::relative(std::uint64_t value) const {
  // Subtracting after the comparison avoids adding base and size. With a base of 0x180000000 and a
  // size of 0x5000, 0x180003010 becomes 0x3010, and 0x180005000 is refused.
  if (value < imageBase || value - imageBase >= sizeOfImage) return std::nullopt;
  return value - imageBase;
}

// `problem` must be empty on entry, because text in it is taken below as a failed check.
std::optional<PeImage> peImage(const FileBytes& file, std::string& problem) {
  if (file.size == 0) {
    problem = "the file is empty";
    return std::nullopt;
  }
  const std::optional<ImageBytes> dos =
      readFileRange(file, 0, kDosHeaderSize, "the DOS header", problem);
  if (!dos) return std::nullopt;
  if ((*dos)[0] != 'M' || (*dos)[1] != 'Z') {
    problem = "it is no Windows library: it does not start as one";
    return std::nullopt;
  }
  const std::uint32_t peOffset = dos->u32(0x3c);
  const std::optional<ImageBytes> header =
      readFileRange(file, peOffset, kFileHeaderSize, "the PE header", problem);
  if (!header) return std::nullopt;
  // These fields lie in the 24 bytes just read, so taking them before the signature is tested
  // reads nothing out of bounds.
  const std::uint16_t sectionCount = header->u16(6);
  const std::uint16_t optionalSize = header->u16(20);
  const std::uint16_t characteristics = header->u16(22);
  if ((*header)[0] != 'P' || (*header)[1] != 'E' || (*header)[2] != 0 || (*header)[3] != 0) {
    problem = "it is no Windows library: it has no PE header";
  } else if (kPeMachine != 0 && header->u16(4) != kPeMachine) {
    problem =
        "it is built for another processor (PE machine " + std::to_string(header->u16(4)) + ")";
  } else if ((characteristics & kDllFlag) == 0) {
    problem = "it is a Windows program, not a library";
  } else if ((characteristics & kExecutableImage) == 0) {
    problem = "its file header does not mark it as an image the loader may run";
  } else if (sectionCount == 0 || sectionCount > kMostSections) {
    problem = "it has " + std::to_string(sectionCount) + " sections; the loader takes 1 to " +
              std::to_string(kMostSections);
  } else if (optionalSize < kOptionalHeaderFixedSize) {
    problem = "its optional header is " + std::to_string(optionalSize) + " bytes, too small";
  }
  if (!problem.empty()) return std::nullopt;
  // Widened first, as an offset near 4 GiB would wrap in 32 bits.
  const std::uint64_t optionalOffset = std::uint64_t{peOffset} + kFileHeaderSize;
  const std::optional<ImageBytes> optional =
      readFileRange(file, optionalOffset, optionalSize, "the optional header", problem);
  if (!optional) return std::nullopt;
  // Has to precede the fields below, whose offsets are those of the 64-bit layout.
  if (optional->u16(0) != kPe32PlusMagic) {
    problem = "it is a 32-bit library; this host loads 64-bit ones";
    return std::nullopt;
  }

  PeImage image;
  // The image keeps a pointer, not a copy, and reads through it later, so `file` must outlive the
  // image.
  image.file = &file;
  image.entryPoint = optional->u32(16);
  image.imageBase = optional->u64(24);
  const std::uint32_t sectionAlignment = optional->u32(32);
  const std::uint32_t fileAlignment = optional->u32(36);
  image.sizeOfImage = optional->u32(56);
  image.sizeOfHeaders = optional->u32(60);
  const std::uint32_t directoryCount = optional->u32(108);
  // This heads the chain because the image size is divided by the section alignment further down,
  // which must not be zero.
  if (std::optional<std::string> alignment = alignmentProblem(sectionAlignment, fileAlignment)) {
    problem = *alignment;
  } else if (image.imageBase % kImageBaseAlignment != 0) {
    problem = "its image base (" + hex(image.imageBase) + ") is not a multiple of 64 KiB";
  } else if (image.imageBase == 0 || image.imageBase > kUserSpaceEnd ||
             image.sizeOfImage > kUserSpaceEnd - image.imageBase) {
    problem =
        "its image base (" + hex(image.imageBase) + ") puts it outside the addresses a program has";
  } else if (image.sizeOfImage == 0 || image.sizeOfImage % sectionAlignment != 0) {
    problem = "its image size (SizeOfImage) is no whole number of section alignments";
  } else if (kOptionalHeaderFixedSize +
                 std::uint64_t{8} * std::min<std::uint64_t>(directoryCount, kDirectoryCount) >
             optionalSize) {
    problem = "its optional header is too small for its " + std::to_string(directoryCount) +
              " data directories";
  }
  if (!problem.empty()) return std::nullopt;
  for (std::size_t i = 0; i < std::min<std::size_t>(directoryCount, kDirectoryCount); ++i) {
    image.directories.push_back({optional->u32(kOptionalHeaderFixedSize + i * 8),
                                 optional->u32(kOptionalHeaderFixedSize + i * 8 + 4)});
  }

  const std::uint64_t tableOffset = optionalOffset + optionalSize;
  const std::uint64_t tableSize = std::uint64_t{sectionCount} * kSectionHeaderSize;
  // Once the header area is known to lie in the file, `read` can serve addresses in it directly.
  if (std::optional<std::string> outside =
          outsideFile("the header area (SizeOfHeaders)", 0, image.sizeOfHeaders, file.size)) {
    problem = *outside;
    return std::nullopt;
  }
  if (tableOffset + tableSize > image.sizeOfHeaders || image.sizeOfHeaders % fileAlignment != 0) {
    problem =
        "its headers' size (SizeOfHeaders) does not cover the section table in whole file "
        "alignments";
    return std::nullopt;
  }
  const std::optional<ImageBytes> table =
      readFileRange(file, tableOffset, tableSize, "the section table", problem);
  if (!table) return std::nullopt;
  // The first section follows the headers at the next section boundary: headers of 0x400 bytes
  // with an alignment of 0x1000 put it at 0x1000.
  std::uint64_t expected = alignUp(image.sizeOfHeaders, sectionAlignment);
  for (std::size_t i = 0; i < sectionCount; ++i) {
    const std::size_t at = i * kSectionHeaderSize;
    const Section section{i,
                          sectionName(*table, at),
                          table->u32(at + 8),
                          table->u32(at + 12),
                          table->u32(at + 16),
                          table->u32(at + 20),
                          table->u32(at + 36)};
    // Checked before it is added, so `sections` holds accepted ones in ascending order of address.
    if (std::optional<std::string> found =
            sectionProblem(section, expected, fileAlignment, image.sizeOfImage, file.size)) {
      problem = *found;
      return std::nullopt;
    }
    // A section at 0x1000 with 0x1234 bytes in memory ends at 0x2234, so the next must start at
    // 0x3000.
    expected = alignUp(std::uint64_t{section.address} + section.memorySize(), sectionAlignment);
    image.sections.push_back(section);
  }
  return image;
}

}  // namespace testhost::pe
