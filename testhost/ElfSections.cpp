/*
 * Reads the section header table and holds it against what the loader goes by: the load segments
 * and the dynamic section. sectionTable builds the table from the file, and the two checks take it
 * from there. segmentsAgreeProblem tests where each loaded section is mapped and with which
 * permissions; dynamicAgreesProblem matches the dynamic section's addresses and sizes with
 * sections, in both directions, and hands back the number of dynamic symbols. For the init and
 * fini functions it goes through section names, symbols and the unwinding index in turn.
 */
#include "testhost/ElfSections.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace testhost::elf {

namespace {

// The sizes of a 64-bit ELF section header and symbol, which are the strides through their tables.
constexpr std::size_t kSectionHeaderSize = 64;
constexpr std::size_t kSymbolSize = 24;

/// Section types (sh_type) that hold what the dynamic section names.
enum SectionType : std::uint32_t {
  kSymbolTableSection = 2,
  kStringTableSection = 3,
  kRelocationSection = 4,
  kHashSection = 5,
  kDynamicSection = 6,
  kNoBitsSection = 8,
  kDynamicSymbolSection = 11,
  kInitArraySection = 14,
  kFiniArraySection = 15,
  kRelativeRelocationSection = 19,
  kGnuHashSection = 0x6ffffff6,
  kVersionDefinitionSection = 0x6ffffffd,
  kVersionNeedSection = 0x6ffffffe,
  kSymbolVersionSection = 0x6fffffff,
};

/// Section flags (sh_flags).
enum SectionFlag : std::uint64_t {
  kWriteSection = 1,
  kAllocatedSection = 2,
  kCodeSection = 4,
  kThreadLocalSection = 0x400,
};

// In the ELF header, this says that the name table's index does not fit there and stands in the
// first section header's link.
constexpr std::uint16_t kExtendedIndex = 0xffff;
constexpr unsigned char kFunctionType = 2;
constexpr unsigned char kLocalBinding = 0;

// Picks the fields out by their offsets in the 64-bit header. `table` must hold the whole entry:
// index 2 takes bytes 128 to 191. What follows the link is not read.
Section sectionAt(const ImageBytes& table, std::size_t index) {
  const std::size_t at = index * kSectionHeaderSize;
  return {index,
          table.u32(at),
          table.u32(at + 4),
          table.u64(at + 8),
          table.u64(at + 16),
          table.u64(at + 24),
          table.u64(at + 32),
          table.u32(at + 40)};
}

/// A table the dynamic section names, and the section that holds it.
struct NamedTable {
  DynamicTag tag;
  // Empty when the dynamic section has no entry for the table's size, so that only its place can
  // be compared.
  std::optional<DynamicTag> sizeTag;
  SectionType type;
  const char* what;
};

// DT_RELA and DT_JMPREL are not listed because one range of relocations may span several sections;
// dynamicAgreesProblem tests those with tiled.
constexpr NamedTable kNamedTables[] = {
    {kStringTable, kStringTableSize, kStringTableSection, "string table (DT_STRTAB)"},
    {kSymbolTable, std::nullopt, kDynamicSymbolSection, "symbol table (DT_SYMTAB)"},
    {kGnuHash, std::nullopt, kGnuHashSection, "GNU hash table (DT_GNU_HASH)"},
    {kHash, std::nullopt, kHashSection, "hash table (DT_HASH)"},
    {kSymbolVersions, std::nullopt, kSymbolVersionSection, "symbol versions (DT_VERSYM)"},
    {kVersionNeeds, std::nullopt, kVersionNeedSection, "version needs (DT_VERNEED)"},
    {kVersionDefinitions, std::nullopt, kVersionDefinitionSection,
     "version definitions (DT_VERDEF)"},
    {kInitArray, kInitArraySize, kInitArraySection, "init array (DT_INIT_ARRAY)"},
    {kFiniArray, kFiniArraySize, kFiniArraySection, "fini array (DT_FINI_ARRAY)"},
    {kRelativeRelocations, kRelativeRelocationsSize, kRelativeRelocationSection,
     "packed relative relocations (DT_RELR)"},
};

/// True when the relocation sections tile [start, start + size) exactly, one after another.
bool tiled(const SectionTable& sections, std::uint64_t start, std::uint64_t size) {
  // Each step looks for a section that starts just where the last one ended. For 0x90 bytes at
  // 0x500, a section of 0x60 at 0x500 leads to one at 0x560, which must be no longer than the 0x30
  // left. A size of 0 is covered at once.
  std::uint64_t covered = 0;
  for (std::size_t step = 0; covered < size && step < sections.sections().size(); ++step) {
    const Section* section = sections.at(kRelocationSection, start + covered);
    if (section == nullptr || section->size == 0 || section->size > size - covered) return false;
    covered += section->size;
  }
  return covered == size;
}

/// True when the exception frame index (PT_GNU_EH_FRAME) gives unwinding information for a
/// function starting at `address`. Only the layout linkers write is read: each function's
/// start as 32 bits from the index's own address, in a table sorted by start.
bool indexedFunction(const ElfImage& image, std::uint64_t address) {
  const Segment* index = image.last(kEhFrameSegment);
  if (index == nullptr) return false;
  const std::optional<ImageBytes> bytes = image.read(index->address, index->memorySize);
  constexpr unsigned char kLayout[] = {1, 0x1b, 0x03, 0x3b};
  if (!bytes || bytes->size() < 12 || !std::equal(kLayout, kLayout + 4, bytes->data())) {
    return false;
  }
  // The stated count is cut to the entries the bytes can hold after the 12-byte head: 100 bytes
  // have room for (100 - 12) / 8 = 11.
  const std::uint64_t count = std::min<std::uint64_t>(bytes->u32(8), (bytes->size() - 12) / 8);
  for (std::uint64_t i = 0; i < count; ++i) {
    const auto start = static_cast<std::int32_t>(bytes->u32(static_cast<std::size_t>(12 + i * 8)));
    // The start is signed, as code usually lies below the index, so it is widened with its sign
    // before the unsigned sum. With the index at 0x2000, 0xfffff100 is -0xf00 and gives 0x1100.
    if (index->address + static_cast<std::uint64_t>(static_cast<std::int64_t>(start)) == address) {
      return true;
    }
  }
  return false;
}

/// The symbols of a symbol table section, as the file holds them.
std::vector<Symbol> symbolsOf(const ElfImage& image, const Section& section) {
  // A failed read is no problem of its own: the list stays empty, and its symbols then vouch for
  // no function.
  std::string ignored;
  const std::optional<ImageBytes> bytes =
      readFileRange(image.file(), section.offset, section.size, "", ignored);
  std::vector<Symbol> symbols;
  // An incomplete symbol at the end is left out: 50 bytes give those at 0 and 24.
  for (std::size_t at = 0; bytes && at + kSymbolSize <= bytes->size(); at += kSymbolSize) {
    symbols.push_back({bytes->u32(at), (*bytes)[at + 4], (*bytes)[at + 5], bytes->u16(at + 6),
                       bytes->u64(at + 8), bytes->u64(at + 16)});
  }
  return symbols;
}

/// True when `address` is where a linker points DT_INIT or DT_FINI: the start of the section
/// it names (`conventional`, ".init" or ".fini"), or a function it was told to call instead,
/// which it finds among the symbols the link shares: global, weak, or of restricted
/// visibility, which the full symbol table (.symtab) still shows. A library without that
/// table shows only the functions it exports or can unwind, and any of those passes.
bool linkerEntry(const ElfImage& image, const SectionTable& sections, std::uint64_t address,
                 const char* conventional) {
  for (const Section& section : sections.sections()) {
    if ((section.flags & kAllocatedSection) != 0 && (section.flags & kCodeSection) != 0 &&
        section.address == address && sections.plainName(section) == conventional) {
      return true;
    }
  }
  const auto function = [address](const Symbol& symbol) {
    return (symbol.info & 0xf) == kFunctionType && symbol.definedAtAddress() &&
           symbol.value == address;
  };
  for (const Section& section : sections.sections()) {
    // The first full symbol table settles the answer, so the exported symbols and the unwinding
    // index count only when there is none. The loop is needed because `first` finds allocated
    // sections only, and this table is normally not loaded.
    if (section.type != kSymbolTableSection) continue;
    const std::vector<Symbol> symbols = symbolsOf(image, section);
    return std::any_of(symbols.begin(), symbols.end(), [&](const Symbol& symbol) {
      // Linking turns a hidden function into a local symbol but keeps its visibility in the low
      // two bits of `other`, so such a local still counts, while an ordinary static function does
      // not.
      return function(symbol) && ((symbol.info >> 4) != kLocalBinding || (symbol.other & 3) != 0);
    });
  }
  if (const Section* exported = sections.first(kDynamicSymbolSection)) {
    const std::vector<Symbol> symbols = symbolsOf(image, *exported);
    if (std::any_of(symbols.begin(), symbols.end(), function)) return true;
  }
  return indexedFunction(image, address);
}

}  // namespace

// Gives a name only when it is fit for a message: an offset outside the name table, no terminator,
// more than 64 characters, or any character that is not visible ASCII gives an empty string.
std::string SectionTable::plainName(const Section& section) const {
  if (section.name >= names_.size()) return {};
  const auto* start = names_.data() + section.name;
  // The search is limited to what is left of the table, so a last name without a terminator is not
  // followed past the end.
  const auto* end =
      static_cast<const unsigned char*>(std::memchr(start, 0, names_.size() - section.name));
  if (end == nullptr || end - start > 64 ||
      !std::all_of(start, end, [](unsigned char c) { return c > ' ' && c < 0x7f; })) {
    return {};
  }
  return std::string(start, end);
}

// Gives "section .text", or "section 7" when the name cannot be used.
std::string SectionTable::name(const Section& section) const {
  const std::string plain = plainName(section);
  return "section " + (plain.empty() ? std::to_string(section.index) : plain);
}

// The type is compared as well because an empty section can share its address with the next one.
// The pointer leads into this table and lasts no longer than it does.
const Section* SectionTable::at(std::uint32_t type, std::uint64_t address) const {
  for (const Section& section : sections_) {
    if (section.type == type && (section.flags & kAllocatedSection) != 0 &&
        section.address == address) {
      return &section;
    }
  }
  return nullptr;
}

const Section* SectionTable::first(std::uint32_t type) const {
  for (const Section& section : sections_) {
    if (section.type == type && (section.flags & kAllocatedSection) != 0) return &section;
  }
  return nullptr;
}

// There are three outcomes: a table, nothing with `problem` set, and nothing with `problem`
// untouched when the header gives neither offset nor count. The caller tells the last two apart by
// `problem`, which must therefore be empty on entry.
std::optional<SectionTable> sectionTable(const ElfImage& image, std::string& problem) {
  const ImageBytes& header = image.header();
  const std::uint64_t offset = header.u64(40);
  const std::uint16_t entrySize = header.u16(58);
  std::uint64_t count = header.u16(60);
  if (offset == 0 && count == 0) return std::nullopt;
  if (entrySize != kSectionHeaderSize) {
    problem = "its section header table's entries are " + std::to_string(entrySize) +
              " bytes long, not " + std::to_string(kSectionHeaderSize);
    return std::nullopt;
  }
  // More sections than the header counts give their count in the first section header.
  std::optional<ImageBytes> first =
      readFileRange(image.file(), offset, kSectionHeaderSize, "the section header table", problem);
  if (!first) return std::nullopt;
  if (count == 0) count = sectionAt(*first, 0).size;
  if (count == 0) {
    problem = "its section header table is empty";
    return std::nullopt;
  }
  // The product could wrap: 2^58 headers of 64 bytes would come to 0 and pass as a tiny table.
  // Such a count asks for UINT64_MAX bytes instead.
  const std::uint64_t size =
      count > UINT64_MAX / kSectionHeaderSize ? UINT64_MAX : count * kSectionHeaderSize;
  const std::optional<ImageBytes> table =
      readFileRange(image.file(), offset, size, "the section header table", problem);
  if (!table) return std::nullopt;
  std::vector<Section> sections;
  for (std::size_t i = 0; i < count; ++i) sections.push_back(sectionAt(*table, i));

  std::uint64_t namesIndex = header.u16(62);
  if (namesIndex == kExtendedIndex) namesIndex = sections[0].link;
  ImageBytes names;
  // A missing or unreadable name table is no problem: `names` stays empty and messages give
  // sections by number.
  if (namesIndex < sections.size() && sections[namesIndex].type == kStringTableSection) {
    std::string ignored;
    if (std::optional<ImageBytes> read = readFileRange(image.file(), sections[namesIndex].offset,
                                                       sections[namesIndex].size, "", ignored)) {
      names = std::move(*read);
    }
  }
  return SectionTable(std::move(sections), std::move(names));
}

std::optional<std::string> segmentsAgreeProblem(const ElfImage& image,
                                                const SectionTable& sections) {
  for (const Section& section : sections.sections()) {
    // Sections that are not loaded, or hold nothing, ask nothing of a segment.
    if ((section.flags & kAllocatedSection) == 0 || section.size == 0) continue;
    // Thread-local zeros live in each thread's copy only.
    const bool zeros = section.type == kNoBitsSection;
    // Their addresses may run over those of the sections that follow, so testing them against a
    // segment would refuse sound libraries.
    if (zeros && (section.flags & kThreadLocalSection) != 0) continue;
    const std::string name = sections.name(section);
    const Segment* load = image.loadHolding(section.address, section.size);
    if (load == nullptr) return "its " + name + " lies outside its load segments";
    // Bytes from the file must lie within the part of the segment that the file fills, and as far
    // from its start in the file as in memory. In a segment at offset 0x1000 and address 0x2000, a
    // section at offset 0x1100 must have address 0x2100.
    if (!zeros && (!inside(section.address - load->address, section.size, load->fileSize) ||
                   section.offset - load->offset != section.address - load->address)) {
      return "its " + load->name() + " does not map " + name + " from where the file holds it";
    }
    // If the file fills 0x200 bytes of the segment, zeros that start 0x1f8 into it would begin
    // with 8 bytes of the file; from 0x200 on, the loader supplies zeros.
    if (zeros && section.address - load->address < load->fileSize) {
      return "its " + load->name() + " maps bytes of the file over " + name +
             ", which must start as zeros";
    }
    const bool code = (section.flags & kCodeSection) != 0;
    if (code && (load->flags & kExecutable) == 0) {
      return "its " + name + " is code, but " + load->name() +
             ", which holds it, is not executable";
    }
    if ((section.flags & kWriteSection) != 0 && (load->flags & kWritable) == 0) {
      return "its " + name + " is written, but " + load->name() +
             ", which holds it, is not writable";
    }
    // Code is exempt, as a segment that is executable but not readable is enough to run it.
    if (!code && (load->flags & kReadable) == 0) {
      return "its " + name + " is read, but " + load->name() + ", which holds it, is not readable";
    }
  }
  return std::nullopt;
}

// `symbols` is set only when there is a dynamic symbol section and the checks before that point
// pass; otherwise it keeps the caller's value.
std::optional<std::string> dynamicAgreesProblem(const ElfImage& image, const SectionTable& sections,
                                                const DynamicSection& dynamic,
                                                std::size_t& symbols) {
  const Section* dynamicSection = sections.first(kDynamicSection);
  if (dynamicSection == nullptr || dynamicSection->address != dynamic.entries.address) {
    return "its dynamic segment is not where its section headers put the dynamic section";
  }
  for (const NamedTable& named : kNamedTables) {
    const std::optional<std::uint64_t> address = dynamic.find(named.tag);
    const Section* section = address ? sections.at(named.type, *address) : nullptr;
    if (address && section == nullptr) {
      return std::string("its ") + named.what + " is not where its section headers put it";
    }
    // The other direction: a section of this type that the dynamic section does not name would go
    // unseen by the loader.
    if (!address && sections.first(named.type) != nullptr) {
      return std::string("its dynamic section leaves out its ") + named.what;
    }
    // A missing size entry also compares unequal and is reported.
    if (section != nullptr && named.sizeTag && dynamic.find(*named.sizeTag) != section->size) {
      return std::string("the size its dynamic section gives its ") + named.what +
             " is not that of its section";
    }
  }
  if (const Section* table = sections.first(kDynamicSymbolSection)) {
    symbols = static_cast<std::size_t>(table->size / kSymbolSize);
  }

  // The relocations the loader applies are the relocation sections, the PLT's among them.
  struct Range {
    std::uint64_t start;
    std::uint64_t size;
  };
  std::vector<Range> ranges;
  if (const std::optional<std::uint64_t> relocations = dynamic.find(kRelocations);
      relocations && *relocations != 0) {
    ranges.push_back({*relocations, dynamic.find(kRelocationsSize).value_or(0)});
  }
  if (const std::optional<std::uint64_t> plt = dynamic.find(kPltRelocations)) {
    ranges.push_back({*plt, dynamic.find(kPltRelocationsSize).value_or(0)});
  }
  // Each range is tiled by itself, so a DT_RELA range whose size already counts the PLT's entries
  // passes too, as long as sections fill it.
  for (const Range& range : ranges) {
    if (!tiled(sections, range.start, range.size)) {
      return "its relocations (DT_RELA, DT_JMPREL) are not the relocation sections its section "
             "headers hold";
    }
  }
  for (const Section& section : sections.sections()) {
    if (section.type != kRelocationSection || (section.flags & kAllocatedSection) == 0 ||
        section.size == 0) {
      continue;
    }
    // The distance from the start is compared, not an end address, so the sum cannot wrap. In a
    // range of 0x90 bytes at 0x500, a section at 0x560 is 0x60 in and covered; one at 0x590 is
    // not.
    if (std::none_of(ranges.begin(), ranges.end(), [&](const Range& range) {
          return section.address >= range.start && section.address - range.start < range.size;
        })) {
      return "its dynamic section leaves out the relocations of its " + sections.name(section);
    }
  }

  const struct {
    DynamicTag tag;
    const char* section;
    const char* what;
  } entries[] = {{kInit, ".init", "initialisation function (DT_INIT)"},
                 {kFini, ".fini", "finalisation function (DT_FINI)"}};
  // Either function may be absent. One that is given passes on its section's name and address
  // alone, and needs a symbol or unwinding entry only when those do not match.
  for (const auto& entry : entries) {
    const std::optional<std::uint64_t> function = dynamic.find(entry.tag);
    if (function && !linkerEntry(image, sections, *function, entry.section)) {
      return std::string("its ") + entry.what + " is neither its " + entry.section +
             " section nor a function its linker could have been told to call";
    }
  }
  return std::nullopt;
}

}  // namespace testhost::elf
