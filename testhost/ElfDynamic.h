#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "testhost/ElfImage.h"
#include "testhost/ImageBytes.h"

namespace testhost::elf {

/// Dynamic section tags (d_tag) that the loader reads while it maps, relocates and starts a
/// library.
enum DynamicTag : std::uint64_t {
  kNeeded = 1,
  kPltRelocationsSize = 2,
  kPltGot = 3,
  kHash = 4,
  kStringTable = 5,
  kSymbolTable = 6,
  kRelocations = 7,
  kRelocationsSize = 8,
  kRelocationEntrySize = 9,
  kStringTableSize = 10,
  kInit = 12,
  kFini = 13,
  kSoname = 14,
  kRpath = 15,
  kPltRelocationKind = 20,
  kTextRelocations = 22,
  kPltRelocations = 23,
  kInitArray = 25,
  kFiniArray = 26,
  kInitArraySize = 27,
  kFiniArraySize = 28,
  kRunpath = 29,
  kFlags = 30,
  kRelativeRelocationsSize = 35,
  kRelativeRelocations = 36,
  kRelativeRelocationEntrySize = 37,
  kGnuHash = 0x6ffffef5,
  kSymbolVersions = 0x6ffffff0,
  kRelativeCount = 0x6ffffff9,
  kVersionDefinitions = 0x6ffffffc,
  kVersionNeeds = 0x6ffffffe,
  kAuxiliary = 0x7ffffffd,
  kFilter = 0x7fffffff,
};

/// A range of the mapped library that the loader reads while it relocates and starts it,
/// and which no relocation may therefore change.
struct LoaderTable {
  std::string name;       ///< what it is, for messages: "its string table"
  std::uint64_t address;  ///< where it starts, from the library's base
  std::uint64_t size;     ///< its length in bytes
};

/// The dynamic section as the loader takes it: the last entry of each tag counts, and every
/// DT_NEEDED entry.
struct DynamicSection {
  std::map<std::uint64_t, std::uint64_t> tags;  ///< each tag's value
  std::vector<std::uint64_t> needed;            ///< the DT_NEEDED values, in order
  LoaderTable entries;                          ///< where the entries lie, DT_NULL included

  /// The value of `tag`, when the section has it.
  std::optional<std::uint64_t> find(std::uint64_t tag) const;
};

/// A symbol table entry (Elf64_Sym).
struct Symbol {
  std::uint32_t name;     ///< st_name: its name's offset in the string table
  unsigned char info;     ///< st_info: binding and type
  unsigned char other;    ///< st_other: visibility
  std::uint16_t section;  ///< st_shndx
  std::uint64_t value;    ///< st_value
  std::uint64_t size;     ///< st_size

  /// True when it is defined in the library at an address from its base.
  bool definedAtAddress() const;
};

/// The tables the loader reads through the dynamic section before it runs any of the
/// library's code: its strings, symbols and their versions.
struct SymbolTables {
  ImageBytes strings;               ///< the string table
  std::vector<Symbol> symbols;      ///< every symbol the hash table counts
  std::vector<LoaderTable> tables;  ///< every range the loader reads through them

  /// The string at `offset` in the string table, or nothing when none ends inside it.
  std::optional<std::string> string(std::uint64_t offset) const;
  /// "symbol getPlugin", or "symbol 12" when its name is not plain, for messages.
  std::string symbolName(std::size_t index) const;
};

/// The library's dynamic section, or nothing with `problem` set to why the loader cannot
/// read it whole.
std::optional<DynamicSection> dynamicSection(const ElfImage& image, std::string& problem);

/// The tables the dynamic section names, with as many symbols as its hash table counts and
/// at least `symbolsNamed`, or nothing with `problem` set to why reading them as the loader
/// does would go outside the mapped library or break its assumptions.
std::optional<SymbolTables> symbolTables(const ElfImage& image, const DynamicSection& dynamic,
                                         std::size_t symbolsNamed, std::string& problem);

}  // namespace testhost::elf
