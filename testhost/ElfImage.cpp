/*
 * Checks that a file is a 64-bit shared library whose segments can be mapped, and builds from it
 * an image that is read by memory address instead of file offset. elfImage works from the outside
 * in: file header, program header table, each segment alone, the load segments together, and last
 * the segments that are looked up through the mapped bytes. Later steps lean on earlier ones, as
 * the address sums in orderProblem need the limits set by loadProblem. Once built, the image
 * answers address queries from its load segments, and read() turns an address into a file offset.
 */
#include "testhost/ElfImage.h"

#include <algorithm>
#include <string_view>
#include <utility>

#if !defined(_WIN32)
#include <unistd.h>
#endif

namespace testhost::elf {

namespace {

/// The processor this host runs on, as ELF names it; 0 where it is not known.
#if defined(__x86_64__) || defined(_M_X64)
constexpr std::uint16_t kElfMachine = 62;
#elif defined(__aarch64__) || defined(_M_ARM64)
constexpr std::uint16_t kElfMachine = 183;
#else
// With 0, elfImage skips the processor check instead of refusing every library.
constexpr std::uint16_t kElfMachine = 0;
#endif

// The fixed sizes of the 64-bit ELF header and of one program header entry. The table's stated
// entry size must equal the second, because segmentAt steps by it.
constexpr std::size_t kHeaderSize = 64;
constexpr std::size_t kSegmentHeaderSize = 56;
constexpr std::uint16_t kSharedObject = 3;
/// The note segments' alignment that the loader reads property notes from.
constexpr std::uint64_t kPropertyNoteAlignment = 8;

/// The page size the loader maps with: the system's, or the x86-64 one where there is none.
std::uint64_t systemPageSize() {
#if defined(_WIN32)
  return 4096;
#else
  const long size = sysconf(_SC_PAGESIZE);
  // sysconf reports failure as -1, which must not become a huge unsigned page size.
  return size > 0 ? static_cast<std::uint64_t>(size) : 4096;
#endif
}

bool powerOfTwo(std::uint64_t value) { return value != 0 && (value & (value - 1)) == 0; }

// Clears the low bits, which rounds correctly only when `page` is a power of two.
std::uint64_t pageDown(std::uint64_t address, std::uint64_t page) { return address & ~(page - 1); }

/// `address` rounded up to a page, or nothing when that wraps.
std::optional<std::uint64_t> pageUp(std::uint64_t address, std::uint64_t page) {
  // Tested before the addition, which would wrap to a low address. With 0x1000 pages, 0x1234
  // becomes 0x2000, and 0x2000 stays as it is.
  if (address > UINT64_MAX - (page - 1)) return std::nullopt;
  return pageDown(address + page - 1, page);
}

/// True when the file starts with `magic`.
bool startsWith(const FileBytes& file, std::string_view magic) {
  if (file.size < magic.size()) return false;
  // The buffer limits `magic` to four characters; a longer one needs a larger buffer.
  unsigned char start[4];
  if (!file.read(0, magic.size(), start)) return false;
  return std::equal(magic.begin(), magic.end(), start,
                    [](char a, unsigned char b) { return static_cast<unsigned char>(a) == b; });
}

Segment segmentAt(const ImageBytes& table, std::size_t index) {
  const std::size_t at = index * kSegmentHeaderSize;
  // The values follow the order of Segment's members. The eight bytes at offset 24, the physical
  // address, are skipped, which is why the offsets jump from 16 to 32.
  return {index,
          table.u32(at),
          table.u32(at + 4),
          table.u64(at + 8),
          table.u64(at + 16),
          table.u64(at + 32),
          table.u64(at + 40),
          table.u64(at + 48)};
}

/// Why a load segment cannot be mapped as the loader maps it, or nothing.
std::optional<std::string> loadProblem(const Segment& load, std::uint64_t pageSize) {
  if (load.fileSize > load.memorySize) {
    return load.name() + "'s file size is larger than its memory size";
  }
  // The zeros the loader adds past the file size would run as code.
  if ((load.flags & kExecutable) != 0 && load.memorySize != load.fileSize) {
    return load.name() + " is executable, but its memory size is larger than its file size";
  }
  // The first test keeps the sum in the second from wrapping. Together they guarantee that a
  // segment's end and its rounding up to a page exist, which orderProblem relies on.
  if (load.memorySize > UINT64_MAX - load.address ||
      !pageUp(load.address + load.memorySize, pageSize)) {
    return load.name() + " reaches past the end of the address space";
  }
  if (load.alignment > 1 && !powerOfTwo(load.alignment)) {
    return load.name() + "'s alignment (" + hex(load.alignment) + ") is no power of two";
  }
  // An alignment of 0 or 1 asks for nothing, yet mapping still works in whole pages, so the page
  // size is the least that counts.
  const std::uint64_t alignment = std::max(load.alignment, pageSize);
  // The subtraction may wrap when the offset is the larger one, but the remainder stays right for
  // a power of two. With 0x1000, address 0x2e10 fits offset 0x1e10, while offset 0x1d10 leaves
  // 0x100 and is refused.
  if ((load.address - load.offset) % alignment != 0) {
    return load.name() + "'s address and offset are not aligned alike to " + hex(alignment) +
           " bytes";
  }
  return std::nullopt;
}

/// Why the load segments do not follow each other in memory as the loader maps them: in
/// address order, each on pages of its own. Nothing when they do.
std::optional<std::string> orderProblem(const std::vector<Segment>& loads, std::uint64_t pageSize) {
  for (std::size_t i = 1; i < loads.size(); ++i) {
    const Segment& before = loads[i - 1];
    const Segment& load = loads[i];
    // Checking neighbours is enough, since order and separation carry over from pair to pair.
    if (load.address < before.address) return "its load segments are not in address order";
    if (load.address < before.address + before.memorySize) {
      return "its load segments " + std::to_string(before.index) + " and " +
             std::to_string(load.index) + " overlap";
    }
    // Segments can be apart and still meet in one page: an end at 0x1800 rounds up to 0x2000,
    // while a start at 0x1900 rounds down to 0x1000. pageUp has a value here because loadProblem
    // refused ends that cannot be rounded.
    if (pageDown(load.address, pageSize) < *pageUp(before.address + before.memorySize, pageSize)) {
      return "its load segments " + std::to_string(before.index) + " and " +
             std::to_string(load.index) + " share a memory page";
    }
  }
  return std::nullopt;
}

/// Why the notes of a note segment that the loader reads run past its end, or nothing.
std::optional<std::string> notesProblem(const ElfImage& image, const Segment& notes) {
  const std::optional<ImageBytes> bytes = image.read(notes.address, notes.memorySize);
  if (!bytes) return notes.name() + ", a note segment, lies outside its readable load segments";
  std::uint64_t at = 0;
  // A note starts with three 4-byte words: name length, content length and type. A remainder of 12
  // bytes or less is left unread.
  while (at + 12 < bytes->size()) {
    const auto align = [](std::uint64_t n) { return (n + 7) & ~std::uint64_t{7}; };
    // Name and content are each padded to 8 bytes. A 4-byte name ends at 16 and a 16-byte content
    // then at 32. The lengths are 32-bit and summed in 64, so they cannot wrap, and the end is
    // always past `at`, so the loop finishes.
    const std::uint64_t end = align(align(at + 12 + bytes->u32(static_cast<std::size_t>(at))) +
                                    bytes->u32(static_cast<std::size_t>(at) + 4));
    if (end > bytes->size()) return "the notes of " + notes.name() + " run past its end";
    at = end;
  }
  return std::nullopt;
}

/// Why a segment that the loader or the runtime reads once the library is mapped is not
/// where they read it, or nothing.
std::optional<std::string> mappedSegmentProblem(const ElfImage& image, const Segment& segment) {
  switch (segment.type) {
    case kTlsSegment:
      if (segment.memorySize == 0) return std::nullopt;
      if (segment.fileSize > segment.memorySize) {
        return segment.name() + "'s file size is larger than its memory size";
      }
      if (segment.alignment > 1 && !powerOfTwo(segment.alignment)) {
        return segment.name() + "'s alignment (" + hex(segment.alignment) + ") is no power of two";
      }
      // Only the initial bytes must come from the file; the rest of the thread's block is zeros
      // and has no place in the image.
      if (!image.readableHolding(segment.address, segment.fileSize)) {
        return "the thread-local data's image (" + segment.name() +
               ") lies outside its readable load segments";
      }
      return std::nullopt;
    case kRelroSegment: {
      if (segment.memorySize == 0) return std::nullopt;
      // Here the memory size of the load segment counts, not its file size, as the protected part
      // may extend into the zero-filled tail.
      const Segment* holder = image.loadHolding(segment.address, segment.memorySize);
      if (holder == nullptr || (holder->flags & kWritable) == 0) {
        return "the part made read-only after relocation (" + segment.name() +
               ") lies outside its writable load segments";
      }
      return std::nullopt;
    }
    case kProgramHeaderSegment: {
      // The table read by file offset is compared with the bytes at its mapped address. If they
      // differed, code that finds the table in memory would see other segments than those checked
      // here.
      const std::optional<ImageBytes> copy =
          image.read(segment.address, image.table().bytes.size());
      if (!copy ||
          !std::equal(copy->data(), copy->data() + copy->size(), image.table().bytes.data())) {
        return segment.name() + " does not map the program header table";
      }
      return std::nullopt;
    }
    case kNoteSegment:
    case kPropertySegment:
      if (segment.alignment != kPropertyNoteAlignment) return std::nullopt;
      return notesProblem(image, segment);
    case kEhFrameSegment:
      if (!image.readableHolding(segment.address, segment.memorySize)) {
        return "the exception frame index (" + segment.name() +
               ") lies outside its readable load segments";
      }
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

}  // namespace

std::string Segment::name() const { return "segment " + std::to_string(index); }

ElfImage::ElfImage(const FileBytes& file, ImageBytes header, ProgramHeaderTable table,
                   std::vector<Segment> segments)
    : file_(file),
      header_(std::move(header)),
      table_(std::move(table)),
      segments_(std::move(segments)) {
  // The load segments are copied in file order, which orderProblem later requires to be address
  // order too.
  for (const Segment& segment : segments_) {
    if (segment.type == kLoadSegment) loads_.push_back(segment);
  }
}

const Segment* ElfImage::loadHolding(std::uint64_t address, std::uint64_t size) const {
  for (const Segment& load : loads_) {
    // The address is compared first so that the subtraction cannot wrap. The pointer returned
    // refers to this image's own list and lasts no longer than it.
    if (address >= load.address && inside(address - load.address, size, load.memorySize)) {
      return &load;
    }
  }
  return nullptr;
}

const Segment* ElfImage::readableHolding(std::uint64_t address, std::uint64_t size) const {
  for (const Segment& load : loads_) {
    // Bounded by the file size, because bytes past it are zeros added in memory and have no file
    // offset that read() could use.
    if ((load.flags & kReadable) != 0 && address >= load.address &&
        inside(address - load.address, size, load.fileSize)) {
      return &load;
    }
  }
  return nullptr;
}

std::optional<ImageBytes> ElfImage::read(std::uint64_t address, std::uint64_t size) const {
  // The whole range must lie in one segment; a range that spans two is refused even where they are
  // neighbours in memory.
  const Segment* load = readableHolding(address, size);
  if (load == nullptr) return std::nullopt;
  ImageBytes bytes(static_cast<std::size_t>(size));
  // An empty range needs no file access, but its address must still have been found in a readable
  // segment.
  if (size > 0 &&
      !file_.read(load->offset + (address - load->address), bytes.size(), bytes.data())) {
    return std::nullopt;
  }
  return bytes;
}

const Segment* ElfImage::last(std::uint32_t type) const {
  for (auto segment = segments_.rbegin(); segment != segments_.rend(); ++segment) {
    if (segment->type == type) return &*segment;
  }
  return nullptr;
}

std::optional<ElfImage> elfImage(const FileBytes& file, std::string& problem) {
  if (file.size == 0) {
    problem = "the file is empty";
    return std::nullopt;
  }
  if (!startsWith(file,
                  "\x7f"
                  "ELF")) {
    problem = "it is no ELF library: it does not start as one";
    return std::nullopt;
  }
  const std::optional<ImageBytes> header =
      readFileRange(file, 0, kHeaderSize, "the ELF header", problem);
  if (!header) return std::nullopt;
  // The tests run in this order because the later offsets hold for the 64-bit little-endian layout
  // alone. Bytes 4, 5 and 6 give class, byte order and version; the first mismatch sets the
  // message.
  if ((*header)[4] != 2)
    problem = "it is a 32-bit library; this host loads 64-bit ones";
  else if ((*header)[5] != 1)
    problem = "it is a big-endian library; this host is little-endian";
  else if ((*header)[6] != 1 || header->u32(20) != 1)
    problem = "it is of an unknown ELF version";
  else if (header->u16(16) != kSharedObject)
    problem = "it is an ELF file but no shared library";
  else if (kElfMachine != 0 && header->u16(18) != kElfMachine) {
    problem =
        "it is built for another processor (ELF machine " + std::to_string(header->u16(18)) + ")";
  } else if (header->u16(54) != kSegmentHeaderSize) {
    problem = "its program header table's entries are " + std::to_string(header->u16(54)) +
              " bytes long, not " + std::to_string(kSegmentHeaderSize);
  } else if (header->u16(56) == 0) {
    problem = "its program header table is empty";
  }
  // Emptiness is the signal that all header tests passed, so callers must hand in an empty
  // `problem`; leftover text would refuse a good library.
  if (!problem.empty()) return std::nullopt;

  ProgramHeaderTable table{header->u64(32), header->u16(56), {}};
  std::optional<ImageBytes> tableBytes =
      readFileRange(file, table.offset, std::uint64_t{table.entries} * kSegmentHeaderSize,
                    "the program header table", problem);
  if (!tableBytes) return std::nullopt;
  table.bytes = std::move(*tableBytes);

  const std::uint64_t pageSize = systemPageSize();
  std::vector<Segment> segments;
  for (std::size_t i = 0; i < table.entries; ++i) {
    const Segment segment = segmentAt(table.bytes, i);
    // Applied to segments of every type, before the image exists, so later reads start from ranges
    // known to lie in the file.
    if (std::optional<std::string> outside =
            outsideFile(segment.name(), segment.offset, segment.fileSize, file.size)) {
      problem = *outside;
      return std::nullopt;
    }
    if (segment.type == kLoadSegment) {
      if (std::optional<std::string> load = loadProblem(segment, pageSize)) {
        problem = *load;
        return std::nullopt;
      }
    }
    segments.push_back(segment);
  }
  // `table` is moved from here on, so its entries must have been turned into segments before.
  ElfImage image(file, *header, std::move(table), std::move(segments));
  if (image.loads().empty()) {
    problem = "it has no load segment";
    return std::nullopt;
  }
  if (std::optional<std::string> order = orderProblem(image.loads(), pageSize)) {
    problem = *order;
    return std::nullopt;
  }
  // For these types the last segment is the one that counts, so earlier duplicates are not
  // checked.
  for (const std::uint32_t type :
       {kTlsSegment, kRelroSegment, kProgramHeaderSegment, kEhFrameSegment}) {
    if (const Segment* segment = image.last(type)) {
      if (std::optional<std::string> mapped = mappedSegmentProblem(image, *segment)) {
        problem = *mapped;
        return std::nullopt;
      }
    }
  }
  // Notes differ: a library may hold several such segments, and each is checked.
  for (const Segment& segment : image.segments()) {
    if (segment.type != kNoteSegment && segment.type != kPropertySegment) continue;
    if (std::optional<std::string> notes = mappedSegmentProblem(image, segment)) {
      problem = *notes;
      return std::nullopt;
    }
  }
  return image;
}

}  // namespace testhost::elf
