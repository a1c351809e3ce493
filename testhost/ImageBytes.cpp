#include "testhost/ImageBytes.h"

namespace testhost {

namespace {

/// The largest end of a range that is still named as a byte of a file cut short: past it,
/// the size in the header is taken as wrong rather than the file as short.
constexpr std::uint64_t kPlausibleFileEnd = std::uint64_t{1} << 32;

}  // namespace

std::optional<std::string> outsideFile(const std::string& what, std::uint64_t offset,
                                       std::uint64_t count, std::uint64_t fileSize) {
  if (inside(offset, count, fileSize)) return std::nullopt;
  if (offset > fileSize) return what + "'s offset points outside the file";
  if (count > kPlausibleFileEnd - offset || offset > kPlausibleFileEnd) {
    return what + "'s size reaches past the end of the file";
  }
  return "the file is cut short: " + what + " ends at byte " + std::to_string(offset + count) +
         ", but the file has " + std::to_string(fileSize) + " bytes";
}

std::optional<ImageBytes> readFileRange(const FileBytes& file, std::uint64_t offset,
                                        std::uint64_t count, const std::string& what,
                                        std::string& problem) {
  if (std::optional<std::string> outside = outsideFile(what, offset, count, file.size)) {
    problem = *outside;
    return std::nullopt;
  }
  ImageBytes bytes(static_cast<std::size_t>(count));
  if (count > 0 && !file.read(offset, bytes.size(), bytes.data())) {
    problem = what + " cannot be read";
    return std::nullopt;
  }
  return bytes;
}

std::string hex(std::uint64_t value) {
  static const char kDigits[] = "0123456789abcdef";
  std::string digits;
  do {
    digits.insert(digits.begin(), kDigits[value & 15]);
    value >>= 4;
  } while (value != 0);
  return "0x" + digits;
}

}  // namespace testhost
