#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "testhost/LibraryImage.h"

namespace testhost {

/// Bytes read from a library file, with the little-endian numbers of its headers taken from
/// them.
class ImageBytes {
 public:
  ImageBytes() = default;
  explicit ImageBytes(std::size_t count) : bytes_(count) {}

  unsigned char* data() { return bytes_.data(); }
  const unsigned char* data() const { return bytes_.data(); }
  std::size_t size() const { return bytes_.size(); }
  unsigned char operator[](std::size_t at) const { return bytes_[at]; }

  /// The number of `width` bytes at `at`, least significant first; the bytes must be there.
  std::uint64_t number(std::size_t at, std::size_t width) const {
    std::uint64_t value = 0;
    for (std::size_t i = width; i-- > 0;) value = value << 8 | bytes_[at + i];
    return value;
  }
  std::uint16_t u16(std::size_t at) const { return static_cast<std::uint16_t>(number(at, 2)); }
  std::uint32_t u32(std::size_t at) const { return static_cast<std::uint32_t>(number(at, 4)); }
  std::uint64_t u64(std::size_t at) const { return number(at, 8); }

 private:
  std::vector<unsigned char> bytes_;
};

/// True when [offset, offset + count) lies inside [0, size), without overflow.
inline bool inside(std::uint64_t offset, std::uint64_t count, std::uint64_t size) {
  return offset <= size && count <= size - offset;
}

/// Why `what` (a name that takes "'s", such as "segment 3"), `count` bytes from `offset`,
/// does not lie inside a file of `fileSize` bytes; nothing when it does. An offset past the
/// end "points outside the file"; a range that starts inside and ends past it names both
/// ends when that end is a plausible size for a file, as when the file was cut short.
std::optional<std::string> outsideFile(const std::string& what, std::uint64_t offset,
                                       std::uint64_t count, std::uint64_t fileSize);

/// `count` bytes of `file` from `offset`, or nothing with `problem` set when they are not
/// all inside it or cannot be read.
std::optional<ImageBytes> readFileRange(const FileBytes& file, std::uint64_t offset,
                                        std::uint64_t count, const std::string& what,
                                        std::string& problem);

/// `value` in hexadecimal, as "0x1f".
std::string hex(std::uint64_t value);

}  // namespace testhost
