/*
 * Looks through a library file's headers and returns the first reason to refuse it as text, or
 * nothing when they pass. libraryFileProblem wraps the file in a FileBytes reader and hands it to
 * the ELF or the PE check, depending on the platform. Both checks walk from the start of the file:
 * the magic bytes, then a fixed header, then the tables whose place and size that header gives.
 * Each range is held against the file's size before it is read, so a number taken from a damaged
 * header ends in a message and not in a read outside the file.
 */
#include "testhost/LibraryImage.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string_view>
#include <system_error>
#include <vector>

namespace testhost {

namespace {

/// The processor this host runs on, as ELF and PE name it; 0 where neither is known.
#if defined(__x86_64__) || defined(_M_X64)
constexpr std::uint16_t kElfMachine = 62;
constexpr std::uint16_t kPeMachine = 0x8664;
#elif defined(__aarch64__) || defined(_M_ARM64)
constexpr std::uint16_t kElfMachine = 183;
constexpr std::uint16_t kPeMachine = 0xaa64;
#else
// Zero switches off the processor comparison in both checks, so a library for any machine passes
// that step.
constexpr std::uint16_t kElfMachine = 0;
constexpr std::uint16_t kPeMachine = 0;
#endif

/// Bytes read from a file, with little-endian numbers taken from them.
class Bytes {
 public:
  explicit Bytes(std::size_t count) : bytes_(count) {}
  unsigned char* data() { return bytes_.data(); }
  std::size_t size() const { return bytes_.size(); }
  std::uint64_t number(std::size_t at, std::size_t width) const {
    // Starts at the highest byte and shifts the earlier ones up: the bytes 64 86 (hex) give 0x86
    // first, then 0x8664. The index is not checked, so callers must have read at least at + width
    // bytes.
    std::uint64_t value = 0;
    for (std::size_t i = width; i-- > 0;) value = value << 8 | bytes_[at + i];
    return value;
  }
  std::uint16_t u16(std::size_t at) const { return static_cast<std::uint16_t>(number(at, 2)); }
  std::uint32_t u32(std::size_t at) const { return static_cast<std::uint32_t>(number(at, 4)); }
  std::uint64_t u64(std::size_t at) const { return number(at, 8); }
  unsigned char operator[](std::size_t at) const { return bytes_[at]; }

 private:
  std::vector<unsigned char> bytes_;
};

/// True when [offset, offset + count) lies inside a file of `size` bytes, without overflow.
bool inside(std::uint64_t offset, std::uint64_t count, std::uint64_t size) {
  // The first comparison keeps the subtraction from wrapping, and offset + count is never formed.
  // For offset 90, count 20 and size 100, 20 <= 10 fails. An empty range exactly at the end
  // passes.
  return offset <= size && count <= size - offset;
}

std::string cutShort(const std::string& what, std::uint64_t offset, std::uint64_t count,
                     std::uint64_t size) {
  // The sum is held at the largest 64-bit value, since a damaged header can give an offset and
  // count that would wrap round to a small, misleading end.
  const std::uint64_t end = offset > UINT64_MAX - count ? UINT64_MAX : offset + count;
  return "the file is cut short: " + what + " ends at byte " + std::to_string(end) +
         ", but the file has " + std::to_string(size);
}

/// True when the file starts with `magic`.
bool startsWith(const FileBytes& file, std::string_view magic) {
  if (file.size < magic.size()) return false;
  // Holds the longest magic in use, the four bytes of ELF; a longer one needs a larger buffer.
  unsigned char start[4];
  if (!file.read(0, magic.size(), start)) return false;
  return std::equal(magic.begin(), magic.end(), start,
                    [](char a, unsigned char b) { return static_cast<unsigned char>(a) == b; });
}

/// `count` bytes from `offset`, or nothing with `problem` set when they are not all there.
std::optional<Bytes> readRange(const FileBytes& file, std::uint64_t offset, std::uint64_t count,
                               const std::string& what, std::string& problem) {
  // Must come before the buffer is made: count can come from the file, and this bounds the
  // allocation by the file's real size.
  if (!inside(offset, count, file.size)) {
    problem = cutShort(what, offset, count, file.size);
    return std::nullopt;
  }
  Bytes bytes(static_cast<std::size_t>(count));
  if (!file.read(offset, bytes.size(), bytes.data())) {
    problem = "its " + what + " cannot be read";
    return std::nullopt;
  }
  return bytes;
}

constexpr std::size_t kElfHeaderSize = 64;
constexpr std::size_t kElfSegmentHeaderSize = 56;
constexpr std::uint32_t kElfLoadSegment = 1;
constexpr std::uint16_t kElfSharedObject = 3;

}  // namespace

std::optional<std::string> elfLibraryProblem(const FileBytes& file) {
  if (file.size == 0) return "the file is empty";
  // The literal is in two pieces because E is a hexadecimal digit and would otherwise be taken
  // into the \x7f escape.
  if (!startsWith(file,
                  "\x7f"
                  "ELF"))
    return "it is no ELF library: it does not start as one";
  std::string problem;
  const std::optional<Bytes> header = readRange(file, 0, kElfHeaderSize, "the header", problem);
  if (!header) return problem;
  if ((*header)[4] != 2) return "it is a 32-bit library; this host loads 64-bit ones";
  if ((*header)[5] != 1) return "it is a big-endian library; this host is little-endian";
  if ((*header)[6] != 1 || header->u32(20) != 1) return "it is of an unknown ELF version";
  if (header->u16(16) != kElfSharedObject) return "it is an ELF file but no shared library";
  if (kElfMachine != 0 && header->u16(18) != kElfMachine) {
    return "it is built for another processor (ELF machine " + std::to_string(header->u16(18)) +
           ")";
  }
  const std::uint64_t tableOffset = header->u64(32);
  const std::uint16_t entrySize = header->u16(54);
  const std::uint16_t entries = header->u16(56);
  // The loop below steps by kElfSegmentHeaderSize, so any other entry size would make it read
  // fields from the wrong places.
  if (entries == 0 || entrySize != kElfSegmentHeaderSize) {
    return "its program header table is malformed";
  }
  const std::optional<Bytes> table = readRange(
      file, tableOffset, std::uint64_t{entries} * entrySize, "the program header table", problem);
  if (!table) return problem;
  bool loads = false;
  for (std::size_t i = 0; i < entries; ++i) {
    const std::size_t at = i * kElfSegmentHeaderSize;
    const std::uint64_t offset = table->u64(at + 8);
    const std::uint64_t fileSize = table->u64(at + 32);
    loads = loads || table->u32(at) == kElfLoadSegment;
    // Applies to every entry, not only the loadable ones. A segment at offset 4096 with 512 bytes
    // in a file of 4200 is reported as ending at byte 4608.
    if (!inside(offset, fileSize, file.size)) {
      return cutShort("segment " + std::to_string(i), offset, fileSize, file.size);
    }
  }
  if (!loads) return "it maps no segment";
  return std::nullopt;
}

namespace {

constexpr std::size_t kDosHeaderSize = 64;
constexpr std::size_t kCoffHeaderSize = 24;  // with the "PE\0\0" signature
constexpr std::size_t kSectionHeaderSize = 40;
constexpr std::uint16_t kPe32PlusMagic = 0x20b;
constexpr std::uint16_t kDllFlag = 0x2000;

}  // namespace

std::optional<std::string> peLibraryProblem(const FileBytes& file) {
  if (file.size == 0) return "the file is empty";
  if (!startsWith(file, "MZ")) return "it is no Windows library: it does not start as one";
  std::string problem;
  const std::optional<Bytes> dos = readRange(file, 0, kDosHeaderSize, "the header", problem);
  if (!dos) return problem;
  // The DOS header holds the PE header's offset here, so that header may lie anywhere in the file.
  const std::uint32_t peOffset = dos->u32(0x3c);
  const std::optional<Bytes> coff =
      readRange(file, peOffset, kCoffHeaderSize, "the PE header", problem);
  if (!coff) return problem;
  if ((*coff)[0] != 'P' || (*coff)[1] != 'E' || (*coff)[2] != 0 || (*coff)[3] != 0) {
    return "it is no Windows library: it has no PE header";
  }
  if (kPeMachine != 0 && coff->u16(4) != kPeMachine) {
    return "it is built for another processor (PE machine " + std::to_string(coff->u16(4)) + ")";
  }
  const std::uint16_t sections = coff->u16(6);
  const std::uint16_t optionalSize = coff->u16(20);
  if ((coff->u16(22) & kDllFlag) == 0) return "it is a Windows program, not a library";
  // Widened to 64 bits before adding, as an offset near the 32-bit limit would otherwise wrap to
  // the start of the file.
  const std::uint64_t optionalOffset = std::uint64_t{peOffset} + kCoffHeaderSize;
  // The headers' size is read below from bytes 60 to 63, so a shorter optional header would be
  // read past its end.
  if (optionalSize < 64) return "its optional header is malformed";
  const std::optional<Bytes> optionalHeader =
      readRange(file, optionalOffset, optionalSize, "the optional header", problem);
  if (!optionalHeader) return problem;
  if (optionalHeader->u16(0) != kPe32PlusMagic) {
    return "it is a 32-bit library; this host loads 64-bit ones";
  }
  const std::uint32_t headersSize = optionalHeader->u32(60);
  if (!inside(0, headersSize, file.size)) return cutShort("the headers", 0, headersSize, file.size);
  // The section table follows the optional header at the length the file declares, not at a fixed
  // one.
  const std::optional<Bytes> table =
      readRange(file, optionalOffset + optionalSize, std::uint64_t{sections} * kSectionHeaderSize,
                "the section table", problem);
  if (!table) return problem;
  for (std::size_t i = 0; i < sections; ++i) {
    const std::size_t at = i * kSectionHeaderSize;
    const std::uint32_t rawSize = table->u32(at + 16);
    const std::uint32_t rawOffset = table->u32(at + 20);
    // A section without raw data, such as one of zero-initialised variables, takes no bytes from
    // the file, so its offset is not checked.
    if (rawSize != 0 && !inside(rawOffset, rawSize, file.size)) {
      return cutShort("section " + std::to_string(i), rawOffset, rawSize, file.size);
    }
  }
  return std::nullopt;
}

std::optional<std::string> libraryFileProblem(const std::filesystem::path& path) {
  std::error_code status;
  const std::uintmax_t size = std::filesystem::file_size(path, status);
  if (status) return "its size cannot be read: " + status.message();
  std::ifstream in(path, std::ios::binary);
  if (!in.is_open()) return "it cannot be opened";
  // The reader holds the stream by reference, so `file` may be used only while `in` exists.
  const FileBytes file{size, [&in](std::uint64_t offset, std::size_t count, unsigned char* out) {
                         // A failed read leaves error flags on the stream that would make later
                         // seeks and reads fail too; clearing them keeps each call independent.
                         in.clear();
                         in.seekg(static_cast<std::streamoff>(offset));
                         in.read(reinterpret_cast<char*>(out), static_cast<std::streamsize>(count));
                         return in.good();
                       }};
#if defined(_WIN32)
  return peLibraryProblem(file);
#else
  return elfLibraryProblem(file);
#endif
}

}  // namespace testhost
