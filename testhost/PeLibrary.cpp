#include <cstdint>

#include "testhost/ImageBytes.h"
#include "testhost/LibraryImage.h"

namespace testhost {

namespace {

/// The processor this host runs on, as PE names it; 0 where it is not known.
#if defined(__x86_64__) || defined(_M_X64)
constexpr std::uint16_t kPeMachine = 0x8664;
#elif defined(__aarch64__) || defined(_M_ARM64)
constexpr std::uint16_t kPeMachine = 0xaa64;
#else
constexpr std::uint16_t kPeMachine = 0;
#endif

constexpr std::size_t kDosHeaderSize = 64;
constexpr std::size_t kCoffHeaderSize = 24;  // with the "PE\0\0" signature
constexpr std::size_t kSectionHeaderSize = 40;
constexpr std::uint16_t kPe32PlusMagic = 0x20b;
constexpr std::uint16_t kDllFlag = 0x2000;

}  // namespace

std::optional<std::string> peLibraryProblem(const FileBytes& file) {
  if (file.size == 0) return "the file is empty";
  std::string problem;
  const std::optional<ImageBytes> dos =
      readFileRange(file, 0, kDosHeaderSize, "the DOS header", problem);
  if (!dos) return problem;
  if ((*dos)[0] != 'M' || (*dos)[1] != 'Z')
    return "it is no Windows library: it does not start as one";
  const std::uint32_t peOffset = dos->u32(0x3c);
  const std::optional<ImageBytes> coff =
      readFileRange(file, peOffset, kCoffHeaderSize, "the PE header", problem);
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
  const std::uint64_t optionalOffset = std::uint64_t{peOffset} + kCoffHeaderSize;
  if (optionalSize < 64) return "its optional header is malformed";
  const std::optional<ImageBytes> optionalHeader =
      readFileRange(file, optionalOffset, optionalSize, "the optional header", problem);
  if (!optionalHeader) return problem;
  if (optionalHeader->u16(0) != kPe32PlusMagic) {
    return "it is a 32-bit library; this host loads 64-bit ones";
  }
  if (std::optional<std::string> outside =
          outsideFile("the headers' area", 0, optionalHeader->u32(60), file.size)) {
    return outside;
  }
  const std::optional<ImageBytes> table =
      readFileRange(file, optionalOffset + optionalSize,
                    std::uint64_t{sections} * kSectionHeaderSize, "the section table", problem);
  if (!table) return problem;
  for (std::size_t i = 0; i < sections; ++i) {
    const std::size_t at = i * kSectionHeaderSize;
    const std::uint32_t rawSize = table->u32(at + 16);
    const std::uint32_t rawOffset = table->u32(at + 20);
    if (rawSize == 0) continue;
    if (std::optional<std::string> outside =
            outsideFile("section " + std::to_string(i), rawOffset, rawSize, file.size)) {
      return outside;
    }
  }
  return std::nullopt;
}

}  // namespace testhost
