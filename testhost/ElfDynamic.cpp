/*
 * Reads a mapped library's dynamic section and, through it, the strings, hash table, symbols and
 * version records, refusing a library whose tables could not be followed inside its readable
 * bytes. dynamicSection comes first and yields the tags; symbolTables takes them and loads the
 * string table before the rest, because the names of libraries, symbols and versions are offsets
 * into it. The hash table then gives the symbol count, which sizes both the symbol table and the
 * version array. The helpers share the SymbolTables being filled, whose list of ranges grows as
 * tables are accepted, and `problem`, which says why a result is empty.
 */
#include "testhost/ElfDynamic.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace testhost::elf {

namespace {

// These are the sizes of the 64-bit ELF records. They serve as read lengths and, for the linked
// version records, as the smallest step to the next one, so they must match the file format and
// not a C++ struct.
constexpr std::size_t kDynamicEntrySize = 16;
constexpr std::size_t kSymbolSize = 24;
constexpr std::size_t kVersionNeedSize = 16;
constexpr std::size_t kVersionNeedAuxSize = 16;
constexpr std::size_t kVersionDefinitionSize = 20;
constexpr std::size_t kVersionDefinitionAuxSize = 8;
constexpr std::uint16_t kUndefinedSection = 0;
constexpr std::uint16_t kFirstReservedSection = 0xff00;
// This value lies inside the reserved range but marks a symbol whose real section index is stored
// elsewhere, so definedAtAddress has to exempt it.
constexpr std::uint16_t kExtendedSection = 0xffff;
constexpr unsigned char kFunctionType = 2;
constexpr unsigned char kThreadLocalType = 6;
constexpr unsigned char kIndirectFunctionType = 10;
/// The longest symbol name shown in a message.
constexpr std::size_t kShownNameLength = 64;

/// Where the symbol count comes from, and the hash table's own extent.
struct HashCount {
  // One more than the highest symbol index the table reaches, so symbol 0 and those that are not
  // hashed are counted too.
  std::size_t symbols;
  LoaderTable table;
};

/// 32-bit words of the mapped library read on demand from `start` on, as far as the readable
/// load segment holding `start` goes.
class WordReader {
 public:
  // When no readable segment holds a whole word at `start`, available_ stays 0 and at() gives
  // nothing for any index. Otherwise a partial word at the segment's end is dropped by the
  // division: 10 bytes left make 2 words.
  WordReader(const ElfImage& image, std::uint64_t start) : image_(image), start_(start) {
    if (const Segment* holder = image.readableHolding(start, 4)) {
      available_ = (holder->address + holder->fileSize - start) / 4;
    }
  }

  /// The word at `index`, or nothing when it lies past the readable bytes.
  std::optional<std::uint32_t> at(std::uint64_t index) {
    if (index >= available_) return std::nullopt;
    // The block starts out empty, so the first call fails this range test and loads one. Later
    // calls reload only when they leave the block, which suits a walk that moves forward.
    if (index < first_ || index >= first_ + block_.size() / 4) {
      first_ = index;
      // The last block is cut to the words that remain; a full-sized read there would cross the
      // segment's end and fail as a whole.
      const std::uint64_t count = std::min<std::uint64_t>(kBlockWords, available_ - index);
      std::optional<ImageBytes> block = image_.read(start_ + index * 4, count * 4);
      if (!block) return std::nullopt;
      block_ = std::move(*block);
    }
    return block_.u32(static_cast<std::size_t>(index - first_) * 4);
  }

 private:
  static constexpr std::uint64_t kBlockWords = 4096;
  // Held by reference, so the image must outlive the reader.
  const ElfImage& image_;
  std::uint64_t start_;
  std::uint64_t available_ = 0;
  // Index of the word that block_ begins with; the two must change together, as at() subtracts it
  // to find its place in the block.
  std::uint64_t first_ = 0;
  ImageBytes block_;
};

/// The symbols counted by a GNU hash table (DT_GNU_HASH): those below its first hashed
/// one, and every one its chains reach. The chains are walked as the loader's lookups walk
/// them, so each must end inside the mapped library; they follow each other in bucket order,
/// as linkers lay them out, which keeps the walk as long as the table.
std::optional<HashCount> gnuHashCount(const ElfImage& image, std::uint64_t address,
                                      std::string& problem) {
  const std::optional<ImageBytes> header = image.read(address, 16);
  if (!header) {
    problem = "its GNU hash table (DT_GNU_HASH) lies outside its readable load segments";
    return std::nullopt;
  }
  const std::uint32_t buckets = header->u32(0);
  const std::uint32_t firstHashed = header->u32(4);
  const std::uint32_t bloomWords = header->u32(8);
  if (buckets == 0) {
    problem = "its GNU hash table has no buckets";
    return std::nullopt;
  }
  // A lookup picks a filter word by masking with the count less one, which reaches the right words
  // only for a power of two. Zero needs its own test, since 0 & (0 - 1) is 0 as well.
  if (bloomWords == 0 || (bloomWords & (bloomWords - 1)) != 0) {
    problem = "its GNU hash table's Bloom filter has " + std::to_string(bloomWords) +
              " words, which is no power of two";
    return std::nullopt;
  }
  // The layout is a 16-byte header, the 8-byte filter words, the 4-byte buckets and then the
  // chains. With 1 filter word and 2 buckets, the buckets start at byte 24 and the chains at byte
  // 32. The sums use 64 bits so that large 32-bit counts do not wrap.
  const std::uint64_t bucketsAt = address + 16 + std::uint64_t{8} * bloomWords;
  const std::optional<ImageBytes> bucketWords = image.read(bucketsAt, std::uint64_t{4} * buckets);
  // The filter's contents are not needed here, but lookups read them, so this read just proves
  // that they are there.
  if (!bucketWords || !image.read(address + 16, std::uint64_t{8} * bloomWords)) {
    problem = "its GNU hash table's buckets run past its readable load segments";
    return std::nullopt;
  }
  const std::uint64_t chainsAt = bucketsAt + std::uint64_t{4} * buckets;
  WordReader chains(image, chainsAt);
  std::uint64_t next = firstHashed;  // the first symbol no chain has reached yet
  for (std::uint32_t bucket = 0; bucket < buckets; ++bucket) {
    const std::uint32_t start = bucketWords->u32(std::size_t{bucket} * 4);
    // A bucket holding 0 is empty, as symbol 0 is never a hashed one.
    if (start == 0) continue;
    // Keeping starts at or above `next` stops buckets from sharing a chain, so no chain word is
    // visited twice. It also keeps the subtraction below from wrapping, because `next` begins at
    // firstHashed.
    if (start < next) {
      problem = "its GNU hash table's bucket " + std::to_string(bucket) +
                " starts inside another bucket's chain or before the hashed symbols";
      return std::nullopt;
    }
    std::uint64_t symbol = start;
    for (;;) {
      // Chain words exist only for hashed symbols, so symbol firstHashed has word 0.
      const std::optional<std::uint32_t> hash = chains.at(symbol - firstHashed);
      if (!hash) {
        problem = "its GNU hash table's chains run past its readable load segments";
        return std::nullopt;
      }
      ++symbol;
      // The lowest bit of a chain word marks the last symbol of its chain; the other bits belong
      // to the hash.
      if ((*hash & 1) != 0) break;
    }
    next = symbol;
  }
  // `next` is now one past the last symbol reached, or firstHashed when all buckets are empty.
  // With firstHashed 5, one chain over symbols 5 and 6, 1 filter word and 2 buckets, the count is
  // 7 and the table is 32 + 2 * 4 = 40 bytes long.
  return HashCount{static_cast<std::size_t>(next),
                   {"its GNU hash table", address, chainsAt + (next - firstHashed) * 4 - address}};
}

/// The symbols counted by a System V hash table (DT_HASH): its chain count. Every bucket
/// and chain must name a counted symbol, and no chain may loop, or the loader's lookups
/// would read past the table or never end.
std::optional<HashCount> sysvHashCount(const ElfImage& image, std::uint64_t address,
                                       std::string& problem) {
  const std::optional<ImageBytes> header = image.read(address, 8);
  if (!header) {
    problem = "its hash table (DT_HASH) lies outside its readable load segments";
    return std::nullopt;
  }
  const std::uint32_t buckets = header->u32(0);
  const std::uint32_t chains = header->u32(4);
  if (buckets == 0) {
    problem = "its hash table has no buckets";
    return std::nullopt;
  }
  // Two header words are followed by one word for each bucket and each chain: 3 buckets and 10
  // chains take 8 + 4 * 13 = 60 bytes. Widening first keeps two large counts from wrapping.
  const std::uint64_t size = 8 + 4 * (std::uint64_t{buckets} + chains);
  const std::optional<ImageBytes> table = image.read(address, size);
  if (!table) {
    problem = "its hash table runs past its readable load segments";
    return std::nullopt;
  }
  // Shared by all buckets, so it catches a chain that runs into another bucket's as well as one
  // that loops. It is allocated after the table was read, which bounds `chains` by what the file
  // really holds.
  std::vector<bool> reached(chains);
  for (std::uint32_t bucket = 0; bucket < buckets; ++bucket) {
    std::uint32_t symbol = table->u32(8 + std::size_t{bucket} * 4);
    while (symbol != 0) {
      // This must come before the lookup in `reached` and the chain read, both of which use the
      // symbol as an index.
      if (symbol >= chains) {
        problem = "its hash table names symbol " + std::to_string(symbol) + ", past its " +
                  std::to_string(chains) + " symbols";
        return std::nullopt;
      }
      if (reached[symbol]) {
        problem = "its hash table's chains loop or join";
        return std::nullopt;
      }
      reached[symbol] = true;
      // The chain word of a symbol holds the next symbol, and 0 ends the chain. With 3 buckets,
      // symbol 4's word is at byte 8 + (3 + 4) * 4 = 36.
      symbol = table->u32(8 + (std::size_t{buckets} + symbol) * 4);
    }
  }
  return HashCount{chains, {"its hash table", address, size}};
}

/// The highest version index that the version needs (DT_VERNEED) give, after checking that
/// each entry and name lies where the loader reads it and that each names a library that
/// the library loads, as the loader assumes.
std::optional<std::uint32_t> versionNeedsIndex(const ElfImage& image, const DynamicSection& dynamic,
                                               SymbolTables& tables, std::uint64_t address,
                                               std::string& problem) {
  // symbolTables has already refused a DT_NEEDED name outside the string table, so no needed
  // library is left out here.
  std::vector<std::string> loaded;
  for (const std::uint64_t name : dynamic.needed) {
    if (std::optional<std::string> text = tables.string(name)) loaded.push_back(*text);
  }
  std::uint32_t highest = 0;
  // The furthest byte seen so far. Version records can lie beyond the entry that points to them,
  // so the table's extent is a maximum and not the end of the last entry.
  std::uint64_t end = address;
  for (std::uint64_t entry = address;;) {
    const std::optional<ImageBytes> need = image.read(entry, kVersionNeedSize);
    if (!need) {
      problem = "its version needs (DT_VERNEED) lie outside its readable load segments";
      return std::nullopt;
    }
    // The format number is checked on the first entry and taken to hold for those after it.
    if (entry == address && need->u16(0) != 1) {
      problem = "its version needs are of an unknown format (" + std::to_string(need->u16(0)) + ")";
      return std::nullopt;
    }
    const std::optional<std::string> file = tables.string(need->u32(4));
    if (!file) {
      problem = "a library name in its version needs lies outside its string table";
      return std::nullopt;
    }
    if (std::find(loaded.begin(), loaded.end(), *file) == loaded.end()) {
      problem = "its version needs name a library it does not load";
      return std::nullopt;
    }
    // The offset counts from the entry itself, not from the start of the table. The list is
    // followed until a step of 0; the count stored in the entry is not consulted.
    for (std::uint64_t aux = entry + need->u32(8);;) {
      const std::optional<ImageBytes> version = image.read(aux, kVersionNeedAuxSize);
      if (!version) {
        problem = "its version needs lie outside its readable load segments";
        return std::nullopt;
      }
      if (!tables.string(version->u32(8))) {
        problem = "a version name in its version needs lies outside its string table";
        return std::nullopt;
      }
      // The top bit is a flag beside the index, so it is masked off: 0x8003 counts as index 3.
      highest = std::max<std::uint32_t>(highest, version->u16(6) & 0x7fff);
      end = std::max(end, aux + kVersionNeedAuxSize);
      const std::uint32_t next = version->u32(12);
      if (next == 0) break;
      // A step of at least one record means that `aux` grows on each round, so the walk ends at
      // the latest where the segment does.
      if (next < kVersionNeedAuxSize) {
        problem = "the entries of its version needs overlap";
        return std::nullopt;
      }
      aux += next;
    }
    end = std::max(end, entry + kVersionNeedSize);
    const std::uint32_t next = need->u32(12);
    if (next == 0) break;
    if (next < kVersionNeedSize) {
      problem = "the entries of its version needs overlap";
      return std::nullopt;
    }
    entry += next;
  }
  tables.tables.push_back({"its version needs", address, end - address});
  return highest;
}

/// The highest version index that the version definitions (DT_VERDEF) give, after checking
/// that each entry and name lies where the loader reads it.
std::optional<std::uint32_t> versionDefinitionsIndex(const ElfImage& image, SymbolTables& tables,
                                                     std::uint64_t address, std::string& problem) {
  std::uint32_t highest = 0;
  std::uint64_t end = address;
  for (std::uint64_t entry = address;;) {
    const std::optional<ImageBytes> definition = image.read(entry, kVersionDefinitionSize);
    // The name record is found through the definition, so it can only be read once that has been.
    // One test below then covers the failure of either. Only the first name is checked, the one
    // that names the version itself.
    const std::optional<ImageBytes> aux =
        definition ? image.read(entry + definition->u32(12), kVersionDefinitionAuxSize)
                   : std::nullopt;
    if (!aux) {
      problem = "its version definitions (DT_VERDEF) lie outside its readable load segments";
      return std::nullopt;
    }
    if (!tables.string(aux->u32(0))) {
      problem = "a version name in its version definitions lies outside its string table";
      return std::nullopt;
    }
    highest = std::max<std::uint32_t>(highest, definition->u16(4) & 0x7fff);
    // The name record may lie past its definition, so both ends count towards the range that is
    // recorded for the loader.
    end = std::max({end, entry + kVersionDefinitionSize,
                    entry + definition->u32(12) + kVersionDefinitionAuxSize});
    const std::uint32_t next = definition->u32(16);
    if (next == 0) break;
    if (next < kVersionDefinitionSize) {
      problem = "the entries of its version definitions overlap";
      return std::nullopt;
    }
    entry += next;
  }
  tables.tables.push_back({"its version definitions", address, end - address});
  return highest;
}

/// Why a symbol's address is not where its kind of symbol lives, or nothing: a function
/// must be code the loader maps executable, data inside a load segment (or just past it, as
/// the symbols that mark a segment's end are).
std::optional<std::string> symbolAddressProblem(const ElfImage& image, const SymbolTables& tables,
                                                std::size_t index) {
  const Symbol& symbol = tables.symbols[index];
  if (!symbol.definedAtAddress()) return std::nullopt;
  // The type is the low four bits of the info byte; the high four hold the binding.
  const unsigned char type = symbol.info & 0xf;
  if (type == kFunctionType || type == kIndirectFunctionType) {
    // One byte is enough, since this asks where the function starts and not whether all of it
    // fits.
    const Segment* code = image.loadHolding(symbol.value, 1);
    if (code == nullptr || (code->flags & kExecutable) == 0) {
      return "its " + tables.symbolName(index) + " is a function outside its executable segments";
    }
    return std::nullopt;
  }
  for (const Segment& load : image.loads()) {
    // The subtraction follows the comparison so that it cannot wrap, and `<=` admits the end
    // itself: a segment at 0x1000 of 0x200 bytes accepts 0x1200 but not 0x1201.
    if (symbol.value >= load.address && symbol.value - load.address <= load.memorySize) {
      return std::nullopt;
    }
  }
  return "its " + tables.symbolName(index) + " lies outside its load segments";
}

}  // namespace

std::optional<std::uint64_t> DynamicSection::find(std::uint64_t tag) const {
  const auto found = tags.find(tag);
  if (found == tags.end()) return std::nullopt;
  return found->second;
}

bool Symbol::definedAtAddress() const {
  // A thread-local symbol's value is an offset into the thread's block, and reserved sections such
  // as the one for absolute values give no address from the base. Neither may be checked against
  // the load segments.
  return section != kUndefinedSection &&
         (section < kFirstReservedSection || section == kExtendedSection) &&
         (info & 0xf) != kThreadLocalType;
}

std::optional<std::string> SymbolTables::string(std::uint64_t offset) const {
  if (offset >= strings.size()) return std::nullopt;
  const auto* start = strings.data() + offset;
  // The search is limited to the bytes left in the table, so a last string without its terminator
  // gives nothing and is not read past the end. An offset at the terminator itself gives an empty
  // string.
  const auto* end = static_cast<const unsigned char*>(
      std::memchr(start, 0, strings.size() - static_cast<std::size_t>(offset)));
  if (end == nullptr) return std::nullopt;
  return std::string(start, end);
}

std::string SymbolTables::symbolName(std::size_t index) const {
  const std::optional<std::string> name = string(symbols[index].name);
  // A name with spaces, control characters or bytes outside ASCII could garble a message, so the
  // index stands in for it. The same goes for an empty or overlong name.
  const bool plain =
      name && !name->empty() && name->size() <= kShownNameLength &&
      std::all_of(name->begin(), name->end(), [](char c) { return c > ' ' && c < 0x7f; });
  return plain ? "symbol " + *name : "symbol " + std::to_string(index);
}

std::optional<DynamicSection> dynamicSection(const ElfImage& image, std::string& problem) {
  // Every dynamic segment is tested here, even though just the last one is read below.
  for (const Segment& segment : image.segments()) {
    if (segment.type == kDynamicSegment && segment.fileSize == 0) {
      problem = "its dynamic segment (" + segment.name() + ") is empty";
      return std::nullopt;
    }
  }
  const Segment* segment = image.last(kDynamicSegment);
  if (segment == nullptr) {
    problem = "it has no dynamic segment";
    return std::nullopt;
  }
  const std::uint64_t size = std::min(segment->fileSize, segment->memorySize);
  const std::optional<ImageBytes> bytes = image.read(segment->address, size);
  // read() does not tell which segment it used, and the writable check below needs that segment's
  // flags.
  const Segment* holder = image.readableHolding(segment->address, size);
  if (!bytes || holder == nullptr) {
    problem =
        "its dynamic section (" + segment->name() + ") lies outside its readable load segments";
    return std::nullopt;
  }
  // The loader writes the addresses it relocates back into a section marked writable.
  if ((segment->flags & kWritable) != 0 && (holder->flags & kWritable) == 0) {
    problem = "its dynamic section (" + segment->name() + ") is marked writable, but " +
              holder->name() + ", which holds it, is not";
    return std::nullopt;
  }
  DynamicSection dynamic;
  // A trailing piece shorter than one entry is ignored, so the end marker has to be found among
  // whole entries.
  for (std::size_t at = 0; at + kDynamicEntrySize <= bytes->size(); at += kDynamicEntrySize) {
    const std::uint64_t tag = bytes->u64(at);
    if (tag == 0) {
      // The range includes the end marker: when it is the third entry, `at` is 32 and the size is
      // 48. Whatever follows it in the segment is not part of the section.
      dynamic.entries = {"its dynamic section", segment->address, at + kDynamicEntrySize};
      return dynamic;
    }
    // A repeated tag overwrites the earlier value. DT_NEEDED may rightly occur many times, so its
    // values are also gathered in order.
    dynamic.tags[tag] = bytes->u64(at + 8);
    if (tag == kNeeded) dynamic.needed.push_back(bytes->u64(at + 8));
  }
  problem = "its dynamic section (" + segment->name() + ") has no end (DT_NULL)";
  return std::nullopt;
}

std::optional<SymbolTables> symbolTables(const ElfImage& image, const DynamicSection& dynamic,
                                         std::size_t symbolsNamed, std::string& problem) {
  // Filled step by step and returned only when all checks have passed. The strings must be in
  // place before string() is of use, and a symbol must be added before symbolName or
  // symbolAddressProblem is given its index.
  SymbolTables tables;
  const std::optional<std::uint64_t> stringsAt = dynamic.find(kStringTable);
  const std::optional<std::uint64_t> stringsSize = dynamic.find(kStringTableSize);
  if (!stringsAt || !stringsSize) {
    problem = "it has no string table (DT_STRTAB and DT_STRSZ)";
    return std::nullopt;
  }
  std::optional<ImageBytes> strings = image.read(*stringsAt, *stringsSize);
  if (!strings) {
    problem = "its string table (DT_STRTAB) lies outside its readable load segments";
    return std::nullopt;
  }
  tables.strings = std::move(*strings);
  tables.tables.push_back({"its string table", *stringsAt, *stringsSize});

  // The names the loader reads while it loads what the library needs.
  const std::pair<std::uint64_t, const char*> names[] = {
      {kSoname, "own name (DT_SONAME)"},
      {kRpath, "library search path (DT_RPATH)"},
      {kRunpath, "library search path (DT_RUNPATH)"},
      {kAuxiliary, "auxiliary library (DT_AUXILIARY)"},
      {kFilter, "filtered library (DT_FILTER)"}};
  for (const std::uint64_t needed : dynamic.needed) {
    if (!tables.string(needed)) {
      problem = "the name of a library it needs (DT_NEEDED) lies outside its string table";
      return std::nullopt;
    }
  }
  // These tags are optional, so one that is absent passes; one that is present must name a string
  // that ends inside the table.
  for (const auto& [tag, what] : names) {
    const std::optional<std::uint64_t> name = dynamic.find(tag);
    if (name && !tables.string(*name)) {
      problem = std::string("the name of its ") + what + " lies outside its string table";
      return std::nullopt;
    }
  }

  const std::optional<std::uint64_t> symbolsAt = dynamic.find(kSymbolTable);
  if (!symbolsAt) {
    problem = "it has no symbol table (DT_SYMTAB)";
    return std::nullopt;
  }
  std::optional<HashCount> count;
  // The GNU table is preferred when both are present, and the other is then not looked at.
  if (const std::optional<std::uint64_t> gnuHash = dynamic.find(kGnuHash)) {
    count = gnuHashCount(image, *gnuHash, problem);
  } else if (const std::optional<std::uint64_t> hash = dynamic.find(kHash)) {
    count = sysvHashCount(image, *hash, problem);
  } else {
    problem = "it has no symbol hash table (DT_GNU_HASH or DT_HASH)";
  }
  // Both helpers and the branch without a table have set `problem` by now.
  if (!count) return std::nullopt;
  tables.tables.push_back(count->table);
  // A GNU hash table counts only the symbols it hashes and those before them.
  count->symbols = std::max(count->symbols, symbolsNamed);
  // The count may have been raised to `symbolsNamed`, so this can cover more symbols than the hash
  // table does. A count of 10 needs 240 bytes.
  const std::uint64_t symbolsSize = std::uint64_t{kSymbolSize} * count->symbols;
  const std::optional<ImageBytes> symbols = image.read(*symbolsAt, symbolsSize);
  if (!symbols) {
    problem = "its symbol table (DT_SYMTAB) of " + std::to_string(count->symbols) +
              " symbols runs past its readable load segments";
    return std::nullopt;
  }
  tables.tables.push_back({"its symbol table", *symbolsAt, symbolsSize});
  for (std::size_t i = 0; i < count->symbols; ++i) {
    const std::size_t at = i * kSymbolSize;
    tables.symbols.push_back({symbols->u32(at), (*symbols)[at + 4], (*symbols)[at + 5],
                              symbols->u16(at + 6), symbols->u64(at + 8), symbols->u64(at + 16)});
    if (!tables.string(tables.symbols.back().name)) {
      problem = "the name of its symbol " + std::to_string(i) + " lies outside its string table";
      return std::nullopt;
    }
    if (std::optional<std::string> address = symbolAddressProblem(image, tables, i)) {
      problem = *address;
      return std::nullopt;
    }
  }

  // The highest index from either source. It stays 0 when the library has neither needs nor
  // definitions.
  std::uint32_t highestVersion = 0;
  if (const std::optional<std::uint64_t> needs = dynamic.find(kVersionNeeds)) {
    const std::optional<std::uint32_t> index =
        versionNeedsIndex(image, dynamic, tables, *needs, problem);
    if (!index) return std::nullopt;
    highestVersion = *index;
  }
  if (const std::optional<std::uint64_t> definitions = dynamic.find(kVersionDefinitions)) {
    const std::optional<std::uint32_t> index =
        versionDefinitionsIndex(image, tables, *definitions, problem);
    if (!index) return std::nullopt;
    highestVersion = std::max(highestVersion, *index);
  }
  const std::optional<std::uint64_t> versionsAt = dynamic.find(kSymbolVersions);
  if (!versionsAt && (dynamic.find(kVersionNeeds) || dynamic.find(kVersionDefinitions))) {
    // Without them the loader would bind each symbol to any version of it.
    problem =
        "it has symbol versions (DT_VERNEED, DT_VERDEF) but does not say which symbol "
        "has which (DT_VERSYM)";
    return std::nullopt;
  }
  if (versionsAt) {
    // One 16-bit entry runs parallel to each symbol, so the array's length comes from the symbol
    // count and not from a tag of its own.
    const std::uint64_t versionsSize = std::uint64_t{2} * count->symbols;
    const std::optional<ImageBytes> versions = image.read(*versionsAt, versionsSize);
    if (!versions) {
      problem = "its symbol versions (DT_VERSYM) run past its readable load segments";
      return std::nullopt;
    }
    tables.tables.push_back({"its symbol versions", *versionsAt, versionsSize});
    // The loader keeps one slot for each index up to the highest, and none without one.
    const std::uint32_t slots = highestVersion > 0 ? highestVersion + 1 : 0;
    for (std::size_t i = 0; i < count->symbols; ++i) {
      // The index is compared without its flag bit. With a highest index of 3 there are 4 slots,
      // so 0 to 3 pass and 4 is refused.
      if ((versions->u16(i * 2) & 0x7fff) >= slots) {
        problem = "the version of its " + tables.symbolName(i) +
                  " is neither one it defines nor one it needs";
        return std::nullopt;
      }
    }
  }
  return tables;
}

}  // namespace testhost::elf
