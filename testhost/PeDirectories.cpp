/*
 * Checks whether the tables that a PE image's data directories point to can be followed without
 * leaving the image, and returns the first problem found as text for a message. directoriesProblem
 * drives the work: a first pass confirms the range of each directory in use, and after it the
 * checks for single tables decode their fields. That order matters, because several of them
 * dereference the result of a read without testing it. The function table is checked ahead of the
 * others, since the sorted starts taken from it decide whether the entry point and the
 * thread-local callbacks are functions.
 */
#include <algorithm>
#include <vector>

#include "testhost/PeImage.h"

namespace testhost::pe {

namespace {

// Five 32-bit fields; importsProblem uses those at offsets 0, 12 and 16.
constexpr std::size_t kImportDescriptorSize = 20;
constexpr std::size_t kExportDirectorySize = 40;
// Four 8-byte addresses followed by two 4-byte fields, as 64-bit images lay it out.
constexpr std::size_t kTlsDirectorySize = 40;
// Three 32-bit addresses relative to the image base: begin, end and unwind data.
constexpr std::size_t kFunctionEntrySize = 12;
// The top bit of a 64-bit import entry. When it is set the entry holds an ordinal; when clear, the
// address of a 2-byte hint with a name after it.
constexpr std::uint64_t kOrdinalFlag = std::uint64_t{1} << 63;
/// Where the load configuration keeps the address of the stack cookie, which the loader
/// writes, and the least size that holds it.
constexpr std::size_t kSecurityCookieAt = 0x58;
/// Base relocation types (IMAGE_REL_BASED_*) that the loader applies.
enum RelocationType : unsigned {
  // Fills a block up to a 32-bit boundary. It patches nothing, so relocationsProblem does not look
  // at its target.
  kPadding = 0,
  kHighLow = 3,
  kDir64 = 10,
};

// `index` must be below 16, as nothing here tests it. peImage keeps at most 16 directories, which
// holds the loop in directoriesProblem to that.
const char* directoryName(std::size_t index) {
  static const char* const kNames[] = {"export directory",
                                       "import directory",
                                       "resource directory",
                                       "exception directory",
                                       "certificate table",
                                       "base relocation table",
                                       "debug directory",
                                       "architecture directory",
                                       "global pointer directory",
                                       "thread-local data directory",
                                       "load configuration",
                                       "bound import directory",
                                       "import address table",
                                       "delay import directory",
                                       ".NET header",
                                       "reserved directory"};
  return kNames[index];
}

/// The functions the exception directory lists, by start, in the order it gives them; empty
/// when it has none.
std::vector<std::uint32_t> functionStarts(const PeImage& image) {
  const DataDirectory table = image.directory(kExceptions);
  std::vector<std::uint32_t> starts;
  if (table.address == 0) return starts;
  const std::optional<ImageBytes> entries = image.read(table.address, table.size);
  // An unreadable table ends the loop at once, and a partial last entry is left out. The starts
  // are not sorted here: their order is what functionTableProblem has established before.
  for (std::size_t at = 0; entries && at + kFunctionEntrySize <= entries->size();
       at += kFunctionEntrySize) {
    starts.push_back(entries->u32(at));
  }
  return starts;
}

/// Why the function table (.pdata) is not one of code, in order, nothing when it is: the
/// unwinder walks it, and the other checks take function starts from it.
std::optional<std::string> functionTableProblem(const PeImage& image) {
  const DataDirectory table = image.directory(kExceptions);
  if (table.address == 0) return std::nullopt;
  // With whole entries the loop below can read 12 bytes at a step without testing for a remainder:
  // 36 bytes are three entries, 40 are refused.
  if (table.size % kFunctionEntrySize != 0) {
    return "its exception directory is no whole number of function entries";
  }
  // Dereferenced untested, because directoriesProblem has already read this same range.
  const std::optional<ImageBytes> entries = image.read(table.address, table.size);
  std::uint32_t previousEnd = 0;
  for (std::size_t at = 0; at < entries->size(); at += kFunctionEntrySize) {
    const std::uint32_t begin = entries->u32(at);
    const std::uint32_t end = entries->u32(at + 4);
    const std::uint32_t unwind = entries->u32(at + 8);
    // Functions may touch but not overlap: after one from 0x1000 to 0x1040, the next may begin at
    // 0x1040 but not at 0x103f. Testing `end < begin` before the subtraction keeps the size from
    // wrapping. The ascending order this enforces is also what the binary search in functionStart
    // needs.
    if (begin < previousEnd || end < begin || !image.in(begin, end - begin, kExecutable) ||
        !image.read(unwind, 4)) {
      return "entry " + std::to_string(at / kFunctionEntrySize) +
             " of its exception directory names no code, or is out of order";
    }
    previousEnd = end;
  }
  return std::nullopt;
}

/// True when `address` starts a function the exception directory lists, or, without one,
/// lies in code.
bool functionStart(const PeImage& image, const std::vector<std::uint32_t>& starts,
                   std::uint64_t address) {
  // Applies with or without a function table, so a listed start in a section that is not
  // executable is refused too.
  if (!image.in(address, 1, kExecutable)) return false;
  return starts.empty() || std::binary_search(starts.begin(), starts.end(), address);
}

/// Why the imports cannot be read as the loader reads them, or nothing: descriptors up to
/// one without a name or an address table, each with its library's name and a list of
/// what it takes, by ordinal or by a name, ending inside the image.
std::optional<std::string> importsProblem(const PeImage& image) {
  const DataDirectory directory = image.directory(kImports);
  if (directory.address == 0) {
    if (image.directory(12).address != 0) {
      return "it has an import address table but no import directory, so the loader would "
             "leave its imports unbound";
    }
    return std::nullopt;
  }
  // The directory's size plays no part. The walk ends at the closing descriptor or, when there is
  // none, where a read fails, so it cannot run on forever.
  for (std::uint64_t at = directory.address;; at += kImportDescriptorSize) {
    const std::optional<ImageBytes> descriptor = image.read(at, kImportDescriptorSize);
    if (!descriptor) return "its imports run past the end of their section";
    const std::uint32_t lookup = descriptor->u32(0);
    const std::uint32_t name = descriptor->u32(12);
    const std::uint32_t addresses = descriptor->u32(16);
    if (name == 0 || addresses == 0) return std::nullopt;
    const std::optional<std::string> library = image.string(name);
    if (!library) return "the name of a library it imports from lies outside its sections";
    const std::string what = "its imports from " + *library;
    // Without a lookup table the address table serves as the list, since in the file it holds the
    // same entries until the loader overwrites them with addresses.
    const std::uint64_t list = lookup != 0 ? lookup : addresses;
    for (std::uint64_t entry = 0;; ++entry) {
      const std::optional<ImageBytes> thunk = image.read(list + entry * 8, 8);
      // The loader fills slot n of the address table from entry n of the list, so both must reach
      // equally far. This comes before the test for zero, so the closing entry needs room in both.
      if (!thunk || !image.read(addresses + entry * 8, 8)) {
        return what + " run past the end of their section";
      }
      const std::uint64_t value = thunk->u64(0);
      if (value == 0) break;
      // Adding 2 skips the hint before the name: an entry of 0x3000 has its name at 0x3002. An
      // import by ordinal has no name to look for.
      if ((value & kOrdinalFlag) == 0 && !image.string((value & 0x7fffffff) + 2)) {
        return "a name in " + what + " lies outside its sections";
      }
    }
  }
}

/// Why the base relocations would write outside the image or are of a kind the loader does
/// not apply, or nothing. The blocks must fill the table exactly.
std::optional<std::string> relocationsProblem(const PeImage& image) {
  const DataDirectory directory = image.directory(kRelocations);
  if (directory.address == 0 || directory.size == 0) return std::nullopt;
  const std::optional<ImageBytes> table = image.read(directory.address, directory.size);
  // `at` advances by whole blocks, whose sizes are tested below before use.
  for (std::size_t at = 0; at < table->size();) {
    if (table->size() - at < 8) return "its base relocations end inside a block's header";
    const std::uint32_t page = table->u32(at);
    const std::uint32_t size = table->u32(at + 4);
    // At least 8 covers the block's own header and makes the loop advance; a size of 0 would
    // repeat the same block forever. An even size leaves no half entry.
    if (size < 8 || size % 2 != 0 || size > table->size() - at) {
      return "a block of its base relocations has a size (" + std::to_string(size) +
             ") that does not fit the table";
    }
    for (std::size_t entry = at + 8; entry + 2 <= at + size; entry += 2) {
      // The top 4 bits are the type and the low 12 an offset in the page: 0xa123 in the block for
      // page 0x2000 is type 10 at 0x2123. The sum is 64-bit, so a page near 4 GiB cannot wrap to a
      // low address.
      const unsigned type = table->u16(entry) >> 12;
      const std::uint64_t target = std::uint64_t{page} + (table->u16(entry) & 0xfff);
      if (type == kPadding) continue;
      if (type != kDir64 && type != kHighLow) {
        return "a base relocation is of a kind the loader does not apply (" + std::to_string(type) +
               ")";
      }
      // Asks for the section's size in memory, not for bytes in the file, and for the full width
      // of the patch, so that one starting just before a section's end is refused.
      if (!image.holding(target, type == kDir64 ? 8 : 4)) {
        return "a base relocation writes outside its sections";
      }
    }
    at += size;
  }
  return std::nullopt;
}

/// Why the thread-local data directory would make the loader read or write outside the
/// image or call what is no function, or nothing.
std::optional<std::string> threadLocalsProblem(const PeImage& image,
                                               const std::vector<std::uint32_t>& starts) {
  const DataDirectory directory = image.directory(kThreadLocals);
  if (directory.address == 0) return std::nullopt;
  // The range already checked is only as long as the directory's stated size. This minimum makes
  // it cover the 40 bytes that are read and dereferenced next.
  if (directory.size < kTlsDirectorySize) {
    return "its thread-local data directory is smaller than one (" +
           std::to_string(directory.size) + " bytes)";
  }
  const std::optional<ImageBytes> tls = image.read(directory.address, kTlsDirectorySize);
  // These fields hold full addresses based on the preferred image base, unlike most addresses in
  // the tables, so `relative` converts them first.
  const std::optional<std::uint64_t> start = image.relative(tls->u64(0));
  const std::optional<std::uint64_t> end = image.relative(tls->u64(8));
  const std::optional<std::uint64_t> index = image.relative(tls->u64(16));
  // The initial data must have bytes in the file, as it is copied for each thread. The order test
  // keeps the size from wrapping below zero.
  if (!start || !end || *end < *start || !image.read(*start, *end - *start)) {
    return "its thread-local data's image lies outside its sections";
  }
  if (!index || !image.in(*index, 4, kWritable)) {
    return "its thread-local data's index, which the loader writes, is in no writable section";
  }
  // Zero means there are no callbacks, which is allowed.
  if (tls->u64(24) == 0) return std::nullopt;
  const std::optional<std::uint64_t> callbacks = image.relative(tls->u64(24));
  if (!callbacks) return "its thread-local data's callbacks lie outside its sections";
  // The list has no count: it ends at a zero entry, and a list without one stops where a read
  // fails.
  for (std::uint64_t at = *callbacks;; at += 8) {
    const std::optional<ImageBytes> callback = image.read(at, 8);
    if (!callback) return "its thread-local data's callbacks run past the end of their section";
    if (callback->u64(0) == 0) return std::nullopt;
    const std::optional<std::uint64_t> function = image.relative(callback->u64(0));
    if (!function || !functionStart(image, starts, *function)) {
      return "a thread-local data callback is no function of its code";
    }
  }
}

/// Why looking up an export as the loader does would read outside the image, or nothing.
std::optional<std::string> exportsProblem(const PeImage& image) {
  const DataDirectory directory = image.directory(kExports);
  if (directory.address == 0) return std::nullopt;
  // Tested here, unlike the other tables, because the directory's stated size may be below these
  // 40 bytes.
  const std::optional<ImageBytes> exports = image.read(directory.address, kExportDirectorySize);
  if (!exports) return "its export directory runs past the end of its section";
  const std::uint32_t functions = exports->u32(20);
  const std::uint32_t names = exports->u32(24);
  // The factors are 64-bit so that a huge count cannot wrap: 0x40000001 entries would come to 4
  // bytes in 32-bit arithmetic, and the loops below would run past the table.
  const std::optional<ImageBytes> addresses =
      image.read(exports->u32(28), std::uint64_t{4} * functions);
  const std::optional<ImageBytes> nameTable =
      image.read(exports->u32(32), std::uint64_t{4} * names);
  const std::optional<ImageBytes> ordinals = image.read(exports->u32(36), std::uint64_t{2} * names);
  if (!image.string(exports->u32(12)) || !addresses || !nameTable || !ordinals) {
    return "its export tables lie outside its sections";
  }
  for (std::size_t i = 0; i < names; ++i) {
    // An entry of the ordinal table is an index into the address table, without the ordinal base
    // added, so it is compared with the count directly.
    if (!image.string(nameTable->u32(i * 4)) || ordinals->u16(i * 2) >= functions) {
      return "its export name " + std::to_string(i) + " points past its exported addresses";
    }
  }
  for (std::size_t i = 0; i < functions; ++i) {
    const std::uint32_t address = addresses->u32(i * 4);
    // A zero address is an unused slot. One that leads to a forwarder's text also passes, since
    // being in a section is all that is asked.
    if (address != 0 && !image.holding(address, 1)) {
      return "export " + std::to_string(i) + " lies outside its sections";
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> directoriesProblem(const PeImage& image) {
  for (std::size_t i = 0; i < image.directories.size(); ++i) {
    const DataDirectory directory = image.directories[i];
    if (directory.size == 0 && directory.address == 0) continue;
    const std::string name = directoryName(i);
    // The certificate table's address is an offset in the file, not in the image, and the loader
    // does not map it, so it is measured against the file's size.
    if (i == kCertificates) {
      if (std::optional<std::string> outside =
              outsideFile("its " + name, directory.address, directory.size, image.file->size)) {
        return outside;
      }
      continue;
    }
    if (directory.address == 0) return "its " + name + " has a size but no address";
    if (!image.read(directory.address, directory.size)) {
      return "its " + name + " lies outside its sections";
    }
  }
  if (std::optional<std::string> found = functionTableProblem(image)) return found;
  // Must follow functionTableProblem, which has refused a table whose starts are out of order.
  const std::vector<std::uint32_t> starts = functionStarts(image);
  // Zero means that the library has no entry point to call.
  if (image.entryPoint != 0 && !functionStart(image, starts, image.entryPoint)) {
    return "its entry point is no function of its code";
  }
  if (std::optional<std::string> found = importsProblem(image)) return found;
  if (std::optional<std::string> found = relocationsProblem(image)) return found;
  if (std::optional<std::string> found = threadLocalsProblem(image, starts)) return found;
  if (std::optional<std::string> found = exportsProblem(image)) return found;
  const DataDirectory configuration = image.directory(kLoadConfiguration);
  // Older configurations end before the cookie. A size of at least 0x60 means the field lies in
  // the range read in the first loop, so the read below can be dereferenced.
  if (configuration.address != 0 && configuration.size >= kSecurityCookieAt + 8) {
    const std::uint64_t cookie = image.read(configuration.address + kSecurityCookieAt, 8)->u64(0);
    // The field holds a full address, not the cookie itself; zero means the image has none. All 8
    // bytes must be writable.
    if (cookie != 0 &&
        !(image.relative(cookie) && image.in(*image.relative(cookie), 8, kWritable))) {
      return "its load configuration's stack cookie, which the loader writes, is in no writable "
             "section";
    }
  }
  return std::nullopt;
}

}  // namespace testhost::pe
