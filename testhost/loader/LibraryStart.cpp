// The start of an ELF or a PE file read field by field, each field checked to lie inside the file.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "testhost/loader/LibraryFile.h"

namespace testhost {

namespace {

/// The number of `width` bytes at `at` of `bytes`, least significant first; 0 where `bytes`
/// ends before it.
std::uint64_t number(std::string_view bytes, std::uint64_t at, std::size_t width) {
  if (at > bytes.size() || width > bytes.size() - at) return 0;
  std::uint64_t value = 0;
  for (std::size_t i = width; i-- > 0;) {
    value = value << 8 | static_cast<unsigned char>(bytes[static_cast<std::size_t>(at) + i]);
  }
  return value;
}

/// "the file is cut short: the ELF header ends at byte 64, but the file has 20 bytes".
std::string cutShort(const std::string& what, std::uint64_t end, std::uint64_t fileSize) {
  return "the file is cut short: " + what + " ends at byte " + std::to_string(end) +
         ", but the file has " + std::to_string(fileSize) + " bytes";
}

/// Why `count` bytes of `what` from `offset` are not all in a file of `fileSize` bytes, or
/// nothing when they are: an offset past the end points outside it, an end past it is a
/// file cut short, unless it is past any file's size, a size that was never right.
std::optional<std::string> outsideFile(const std::string& what, std::uint64_t offset,
                                       std::uint64_t count, std::uint64_t fileSize) {
  if (offset >= fileSize && count > 0) return what + "'s offset points outside the file";
  if (count <= fileSize - offset) return std::nullopt;
  constexpr std::uint64_t kLargestFile = std::uint64_t{1} << 40;
  if (count > kLargestFile) return what + "'s size reaches past the end of the file";
  return cutShort(what, offset + count, fileSize);
}

constexpr std::string_view kElfMagic =
    "\x7f"
    "ELF";
constexpr std::string_view kDosMagic = "MZ";

}  // namespace

std::optional<std::string> elfStartProblem(std::string_view start, std::uint64_t fileSize) {
  if (fileSize == 0) return "the file is empty";
  if (start.starts_with(kDosMagic)) return "it is a Windows file, not a Linux library";
  if (!start.starts_with(kElfMagic)) return "it is no ELF library: it does not start as one";
  constexpr std::uint64_t kHeaderSize = 64;
  if (fileSize < kHeaderSize) return cutShort("the ELF header", kHeaderSize, fileSize);
  const std::uint64_t elfClass = number(start, 4, 1);
  if (elfClass == 1) return "it is a 32-bit library; this host loads 64-bit ones";
  if (elfClass != 2) return "its ELF class (" + std::to_string(elfClass) + ") is unknown";
  const std::uint64_t byteOrder = number(start, 5, 1);
  if (byteOrder == 2) return "it is a big-endian library; this host loads little-endian ones";
  if (byteOrder != 1) return "its ELF byte order (" + std::to_string(byteOrder) + ") is unknown";
  const std::uint64_t type = number(start, 16, 2);
  if (type == 2) return "it is a program, not a library";
  if (type != 3)
    return "it is an ELF file but no shared library (type " + std::to_string(type) + ")";
#if defined(__aarch64__)
  constexpr std::uint64_t kMachine = 183;
#else
  constexpr std::uint64_t kMachine = 62;
#endif
  if (const std::uint64_t machine = number(start, 18, 2); machine != kMachine) {
    return "it is built for another processor (ELF machine " + std::to_string(machine) + ")";
  }
  const std::uint64_t tableAt = number(start, 32, 8);
  const std::uint64_t entrySize = number(start, 54, 2);
  const std::uint64_t entries = number(start, 56, 2);
  if (auto problem =
          outsideFile("the program header table", tableAt, entries * entrySize, fileSize)) {
    return problem;
  }
  // A truncated library would have the loader map past the file's end, which it takes as a
  // fault on the first read there.
  constexpr std::uint64_t kEntrySize = 56;
  constexpr std::uint64_t kLoad = 1;
  if (entrySize != kEntrySize || tableAt + entries * kEntrySize > start.size()) return std::nullopt;
  for (std::uint64_t i = 0; i < entries; ++i) {
    const std::uint64_t at = tableAt + i * kEntrySize;
    if (number(start, at, 4) != kLoad) continue;
    // The loader reads no more of the file than the segment's memory holds.
    const std::uint64_t read = std::min(number(start, at + 32, 8), number(start, at + 40, 8));
    if (auto problem =
            outsideFile("segment " + std::to_string(i), number(start, at + 8, 8), read, fileSize)) {
      return problem;
    }
  }
  return std::nullopt;
}

std::optional<std::string> peStartProblem(std::string_view start, std::uint64_t fileSize) {
  if (fileSize == 0) return "the file is empty";
  if (start.starts_with(kElfMagic)) return "it is a Linux file (ELF), not a Windows library";
  if (!start.starts_with(kDosMagic)) return "it is no Windows library: it does not start as one";
  constexpr std::uint64_t kDosHeaderSize = 64;
  if (fileSize < kDosHeaderSize) return cutShort("the DOS header", kDosHeaderSize, fileSize);
  const std::uint64_t pe = number(start, 0x3c, 4);
  constexpr std::uint64_t kPeHeaderSize = 24;
  if (auto problem = outsideFile("the PE header", pe, kPeHeaderSize, fileSize)) return problem;
  // A PE header placed past what was read is for the loader alone to judge.
  if (pe + kPeHeaderSize + 2 > start.size()) return std::nullopt;
  if (start.substr(pe, 4) != std::string_view("PE\0\0", 4)) {
    return "it is no Windows library: it has no PE header";
  }
  if (const std::uint64_t machine = number(start, pe + 4, 2); machine != 0x8664) {
    return "it is built for another processor (PE machine " + std::to_string(machine) + ")";
  }
  constexpr std::uint64_t kDll = 0x2000;
  if ((number(start, pe + 22, 2) & kDll) == 0) return "it is a Windows program, not a library";
  const std::uint64_t magic = number(start, pe + 24, 2);
  if (magic == 0x10b) return "it is a 32-bit library; this host loads 64-bit ones";
  if (magic != 0x20b)
    return "its optional header's kind (" + std::to_string(magic) + ") is unknown";
  const std::uint64_t sections = number(start, pe + 6, 2);
  const std::uint64_t tableAt = pe + kPeHeaderSize + number(start, pe + 20, 2);
  constexpr std::uint64_t kSectionSize = 40;
  if (auto problem = outsideFile("the section table", tableAt, sections * kSectionSize, fileSize)) {
    return problem;
  }
  if (tableAt + sections * kSectionSize > start.size()) return std::nullopt;
  for (std::uint64_t i = 0; i < sections; ++i) {
    const std::uint64_t at = tableAt + i * kSectionSize;
    if (auto problem = outsideFile("section " + std::to_string(i), number(start, at + 20, 4),
                                   number(start, at + 16, 4), fileSize)) {
      return problem;
    }
  }
  return std::nullopt;
}

}  // namespace testhost
