/*
 * Works out which relocation tables the loader would walk, then plays their writes through without
 * changing a byte, to find what would crash it. relocationRanges reads the tables and symbolsNamed
 * tells how many symbols their entries need; relocationProblem comes after both, as it takes the
 * ranges and the symbol tables. There a Relocation object first collects the init and fini arrays
 * and the tables the loader reads, then passes each write through one method that checks it and
 * records what it leaves in the arrays. The recorded slots are judged as code addresses only after
 * the last write.
 */
#include "testhost/ElfRelocations.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace testhost::elf {

namespace {

/// The x86-64 relocation types (ELF64_R_TYPE) that the loader applies.
enum RelocationType : std::uint32_t {
  kNoRelocation = 0,
  kAbsolute64 = 1,
  kPcRelative32 = 2,
  kCopy = 5,
  kGlobalData = 6,
  kJumpSlot = 7,
  kRelative = 8,
  kAbsolute32 = 10,
  kTlsModule = 16,
  kTlsOffset = 17,
  kThreadPointerOffset = 18,
  kSize32 = 32,
  kSize64 = 33,
  kTlsDescriptor = 36,
  kIndirectRelative = 37,
  kRelative64 = 38,
};

// One table entry is three 64-bit words: the target address, the type and symbol index together,
// and the addend.
constexpr std::uint64_t kRelocationSize = 24;
constexpr std::uint64_t kRelativeEntrySize = 8;
constexpr std::uint64_t kRelocationKindRela = 7;
constexpr std::uint64_t kRelocationsWithoutAddend = 17;  // DT_REL
constexpr std::uint64_t kTextRelocationsFlag = 4;        // DF_TEXTREL in DT_FLAGS
constexpr unsigned char kWeakBinding = 2;

/// What relocation leaves in one slot of an init or fini array.
struct Slot {
  enum class Kind {
    Unrelocated,  ///< the file's bytes, which the loader calls as an address as they are
    Address,      ///< the base plus `value`
    FileValue,    ///< the base plus the file's bytes (a DT_RELR entry)
    SymbolValue,  ///< symbol `symbol`'s address plus `value`
    Other,        ///< anything else: an address the loader computes at run time
  };
  // A slot keeps this kind unless a write reaches it, which is how a missing relocation is
  // noticed.
  Kind kind = Kind::Unrelocated;
  std::uint64_t value = 0;
  std::uint32_t symbol = 0;
};

/// An array of functions the loader calls (DT_INIT_ARRAY, DT_FINI_ARRAY), with what
/// relocation leaves in each slot.
struct FunctionArray {
  const char* name;
  std::uint64_t address;
  std::vector<Slot> slots;
};

// The ranges are half-open, so ones that only touch do not overlap: for 8 bytes at 0x1000 and a
// table at 0x1008, the second test is 0x1008 < 0x1008, which is false.
bool overlap(std::uint64_t address, std::uint64_t size, std::uint64_t start, std::uint64_t length) {
  return address < start + length && start < address + size;
}

/// Relocates the library in thought, as the loader does, and tells what would crash it.
class Relocation {
 public:
  Relocation(const ElfImage& image, const DynamicSection& dynamic, const SymbolTables& tables)
      : image_(image), dynamic_(dynamic), tables_(tables) {
    // Either mark, the DT_TEXTREL entry or the bit in DT_FLAGS, makes the loader open read-only
    // segments for writing while it relocates, so write then accepts targets in them.
    textRelocations_ = dynamic.find(kTextRelocations).has_value() ||
                       (dynamic.find(kFlags).value_or(0) & kTextRelocationsFlag) != 0;
    // The loader still needs these tables and the dynamic section while it relocates, so a write
    // into them would change what it reads next.
    loaderTables_ = tables.tables;
    loaderTables_.push_back(dynamic.entries);
  }

  // The order matters: write looks at loaderTables_ and arrays_, so the ranges and the arrays are
  // collected before the first write, and calledCodeProblem needs the slots as the last write left
  // them. The steps only append to those members, so an object is good for one call; a second
  // would list everything twice.
  std::optional<std::string> problem(const std::vector<RelocationRange>& ranges) {
    for (const RelocationRange& range : ranges) {
      loaderTables_.push_back({range.name, range.address, range.entries.size()});
    }
    if (std::optional<std::string> found = arraysProblem()) return found;
    if (std::optional<std::string> found = relativeRelocationsProblem()) return found;
    for (const RelocationRange& range : ranges) {
      if (std::optional<std::string> found = rangeProblem(range)) return found;
    }
    return calledCodeProblem();
  }

 private:
  /// The init and fini arrays, which must lie in the library's memory with a size given.
  std::optional<std::string> arraysProblem() {
    const struct {
      DynamicTag tag;
      DynamicTag sizeTag;
      const char* name;
    } kinds[] = {{kInitArray, kInitArraySize, "init array"},
                 {kFiniArray, kFiniArraySize, "fini array"}};
    for (const auto& kind : kinds) {
      const std::optional<std::uint64_t> address = dynamic_.find(kind.tag);
      const std::optional<std::uint64_t> size = dynamic_.find(kind.sizeTag);
      const std::string name = kind.name;
      // An address and a size must come together; a library with neither simply has no such array.
      if (!address && size) return "it gives the size of an " + name + " that it does not have";
      if (!address) continue;
      if (!size) return "its " + name + " has no size";
      if (!image_.readableHolding(*address, *size)) {
        return "its " + name + " lies outside its readable load segments";
      }
      // Each slot is an 8-byte address, so a size of 24 gives slots 0, 1 and 2, all unrelocated at
      // first.
      arrays_.push_back({kind.name, *address, std::vector<Slot>(*size / 8)});
    }
    return std::nullopt;
  }

  /// The relative relocations packed as DT_RELR: an address, then bitmaps of the words after
  /// it. The loader applies them before the others.
  std::optional<std::string> relativeRelocationsProblem() {
    const std::optional<std::uint64_t> address = dynamic_.find(kRelativeRelocations);
    if (!address) return std::nullopt;
    const std::optional<std::uint64_t> size = dynamic_.find(kRelativeRelocationsSize);
    // A missing entry size compares unequal to 8, so it is refused along with a wrong one.
    if (!size || dynamic_.find(kRelativeRelocationEntrySize) != kRelativeEntrySize) {
      return "its packed relative relocations (DT_RELR) have no size or entry size";
    }
    const std::string name = "its packed relative relocations (DT_RELR)";
    if (*size % kRelativeEntrySize != 0) return name + " are no whole number of entries";
    const std::optional<ImageBytes> entries = image_.read(*address, *size);
    if (!entries) return name + " lie outside its readable load segments";
    // Added before the first entry is applied, so that an entry whose target lies in this very
    // table is caught.
    loaderTables_.push_back({name, *address, *size});
    // The address of the word that bit 1 of the next bitmap stands for; empty until an address
    // entry has been seen.
    std::optional<std::uint64_t> where;
    for (std::size_t at = 0; at < entries->size(); at += kRelativeEntrySize) {
      const std::uint64_t entry = entries->u64(at);
      const std::string what = "entry " + std::to_string(at / kRelativeEntrySize) + " of " + name;
      // An even entry is an address and relocates the word there; the lowest bit is set only in
      // bitmaps.
      if ((entry & 1) == 0) {
        if (std::optional<std::string> found = write(what, entry, 8, {Slot::Kind::FileValue})) {
          return found;
        }
        where = entry + 8;
        continue;
      }
      if (!where) return what + " is a bitmap without an address before it";
      // Bit n stands for the word n - 1 places after `where`. After an address entry of 0x3000,
      // `where` is 0x3008, and a bitmap of 0xb has bits 1 and 3 set, so it relocates 0x3008 and
      // 0x3018. A bitmap spans 63 words even where its bits are clear, so the next one starts 504
      // bytes on, at 0x3200.
      for (std::uint64_t bit = 1; bit < 64; ++bit) {
        if ((entry >> bit & 1) == 0) continue;
        if (std::optional<std::string> found =
                write(what, *where + (bit - 1) * 8, 8, {Slot::Kind::FileValue})) {
          return found;
        }
      }
      *where += 63 * 8;
    }
    return std::nullopt;
  }

  /// One relocation table: the entries the loader counts as relative must be, and every
  /// other entry must be of a kind it applies and write where the library may be written.
  std::optional<std::string> rangeProblem(const RelocationRange& range) {
    const std::string name = range.name;
    const std::uint64_t count = range.entries.size() / kRelocationSize;
    // The loader applies indirect relocations last, once the others are in place.
    for (const bool indirect : {false, true}) {
      // The first walk takes the entries that are not indirect and the second just the indirect
      // ones, so that write records them in the loader's order and the later write to a slot wins.
      for (std::uint64_t i = 0; i < count; ++i) {
        const std::size_t at = static_cast<std::size_t>(i * kRelocationSize);
        const std::uint64_t target = range.entries.u64(at);
        // The word at offset 8 has the type in its low half and the symbol index in its high half:
        // 0x0000000500000006 is type 6 for symbol 5.
        const std::uint32_t type = static_cast<std::uint32_t>(range.entries.u64(at + 8));
        const std::uint32_t symbol = static_cast<std::uint32_t>(range.entries.u64(at + 8) >> 32);
        const std::uint64_t addend = range.entries.u64(at + 16);
        const std::string what = "entry " + std::to_string(i) + " of " + name;
        // The loader adds the base for these leading entries without reading their type, so
        // another type among them would be misapplied. The first walk deals with them and the
        // second passes over them.
        if (i < range.relativeCount) {
          if (indirect) continue;
          if (type != kRelative && type != kRelative64) {
            return what + " is counted as relative (DT_RELACOUNT), but is not";
          }
          if (std::optional<std::string> found =
                  write(what, target, 8, {Slot::Kind::Address, addend})) {
            return found;
          }
        } else if ((type == kIndirectRelative) == indirect) {
          if (std::optional<std::string> found = entryProblem(what, type, target, symbol, addend)) {
            return found;
          }
        }
      }
    }
    return std::nullopt;
  }

  /// One relocation past the relative ones: its kind must be one the loader applies, and
  /// what it writes must go where the library may be written.
  std::optional<std::string> entryProblem(const std::string& what, std::uint32_t type,
                                          std::uint64_t target, std::uint32_t symbol,
                                          std::uint64_t addend) {
    switch (type) {
      case kNoRelocation:
        return std::nullopt;
      // A relative entry may also stand after the counted ones; the loader then knows it by its
      // type, with the same result.
      case kRelative:
      case kRelative64:
        return write(what, target, 8, {Slot::Kind::Address, addend});
      case kAbsolute64:
      case kGlobalData:
      case kJumpSlot:
        // The symbol may belong to another library, so the slot keeps its index and the addend,
        // and calledCodeProblem looks at the definition once the writes are done.
        return write(what, target, 8, {Slot::Kind::SymbolValue, addend, symbol});
      case kIndirectRelative: {
        // The loader calls this function during relocation to learn which address to store, so the
        // addend must already lead to code. What the function returns is known only at run time,
        // hence Other.
        const Segment* code = image_.loadHolding(addend, 1);
        if (code == nullptr || (code->flags & kExecutable) == 0) {
          return what + " calls a function outside its executable segments";
        }
        return write(what, target, 8, {Slot::Kind::Other});
      }
      case kPcRelative32:
      case kAbsolute32:
      case kSize32:
        // These fill 32 bits, half a slot, so they cannot leave a whole address in an init or fini
        // array.
        return write(what, target, 4, {Slot::Kind::Other});
      case kTlsModule:
      case kTlsOffset:
      case kThreadPointerOffset:
      case kSize64:
        return write(what, target, 8, {Slot::Kind::Other});
      case kTlsDescriptor:
        // A TLS descriptor is two words, a function pointer and its argument.
        return write(what, target, 16, {Slot::Kind::Other});
      case kCopy:
        // A copy is checked for as many bytes as this library's own symbol entry gives as its
        // size; with size 0, write accepts the target without looking at it. The lookup relies on
        // the tables holding at least as many symbols as symbolsNamed counts.
        return write(what, target, tables_.symbols[symbol].size, {Slot::Kind::Other});
      default:
        return what + " is of a kind the loader does not know (" + std::to_string(type) + ")";
    }
  }

  /// What writing `size` bytes at `target` would break, or nothing; records what it leaves
  /// in an init or fini array's slots.
  std::optional<std::string> write(const std::string& what, std::uint64_t target,
                                   std::uint64_t size, Slot slot) {
    if (size == 0) return std::nullopt;
    // The whole write must lie in one load segment; one that runs on into a neighbouring segment
    // is refused too.
    const Segment* holder = image_.loadHolding(target, size);
    if (holder == nullptr) return what + " writes outside its load segments";
    // Text relocations lift only this test: the bounds above and the loader's own tables below
    // still count.
    if ((holder->flags & kWritable) == 0 && !textRelocations_) {
      return what + " writes into " + holder->name() + ", which is not writable";
    }
    for (const LoaderTable& table : loaderTables_) {
      if (overlap(target, size, table.address, table.size)) {
        return what + " writes into " + table.name + ", which the loader still reads";
      }
    }
    for (FunctionArray& array : arrays_) {
      if (!overlap(target, size, array.address, array.slots.size() * 8)) continue;
      // The first and last slot the write touches. For an array of 4 slots at 0x2000, 8 bytes at
      // 0x2004 end at 0x200b, so first is 4 / 8 = 0 and last is 11 / 8 = 1, and both slots are
      // spoilt. A write that starts below the array begins at slot 0, as the subtraction would
      // wrap.
      const std::uint64_t first = target < array.address ? 0 : (target - array.address) / 8;
      const std::uint64_t last =
          std::min<std::uint64_t>((target + size - 1 - array.address) / 8, array.slots.size() - 1);
      for (std::uint64_t i = first; i <= last; ++i) {
        // Only 8 bytes exactly on the slot leave a value that can be judged later; a shifted,
        // narrower or wider write leaves Other, which calledCodeProblem refuses.
        const bool whole = target == array.address + i * 8 && size == 8;
        array.slots[static_cast<std::size_t>(i)] = whole ? slot : Slot{Slot::Kind::Other};
      }
    }
    return std::nullopt;
  }

  /// True when `address` is code: inside a load segment the loader maps executable.
  bool code(std::uint64_t address) const {
    const Segment* holder = image_.loadHolding(address, 1);
    return holder != nullptr && (holder->flags & kExecutable) != 0;
  }

  /// The functions the loader calls once the library is relocated, and at its unloading:
  /// DT_INIT, DT_FINI and every slot of the init and fini arrays must lead to its code, or
  /// to a function another library defines.
  std::optional<std::string> calledCodeProblem() const {
    // DT_INIT and DT_FINI count from the library's base, so they can be tested as they stand,
    // without any relocation.
    if (const std::optional<std::uint64_t> init = dynamic_.find(kInit); init && !code(*init)) {
      return "its initialisation function (DT_INIT) lies outside its executable segments";
    }
    if (const std::optional<std::uint64_t> fini = dynamic_.find(kFini); fini && !code(*fini)) {
      return "its finalisation function (DT_FINI) lies outside its executable segments";
    }
    for (const FunctionArray& array : arrays_) {
      for (std::size_t i = 0; i < array.slots.size(); ++i) {
        const std::string what =
            "entry " + std::to_string(i) + " of its " + std::string(array.name);
        const Slot& slot = array.slots[i];
        switch (slot.kind) {
          case Slot::Kind::Unrelocated:
            return what + " is never relocated, so it is no address of the library's code";
          case Slot::Kind::Address:
            if (!code(slot.value)) return what + " points outside its executable segments";
            break;
          case Slot::Kind::FileValue: {
            // A packed entry carries no addend: the slot's own bytes in the file are the offset
            // the base is added to, so they are read here. arraysProblem has already required the
            // array to lie in readable bytes from the file.
            const std::optional<ImageBytes> value = image_.read(array.address + i * 8, 8);
            if (!value || !code(value->u64(0))) {
              return what + " points outside its executable segments";
            }
            break;
          }
          case Slot::Kind::SymbolValue: {
            const Symbol& symbol = tables_.symbols[slot.symbol];
            // A symbol defined here is tested at its value plus the addend, so 0x1100 with addend
            // 0x10 needs code at 0x1110. For one defined elsewhere the address is unknown: a weak
            // one may resolve to nothing and is refused, any other is left to the library that
            // defines it.
            if (symbol.definedAtAddress() && !code(symbol.value + slot.value)) {
              return what + " points outside its executable segments";
            }
            if (!symbol.definedAtAddress() && (symbol.info >> 4) == kWeakBinding) {
              return what + " points at a function that may not exist (a weak undefined symbol)";
            }
            break;
          }
          case Slot::Kind::Other:
            return what + " is set by a relocation that gives no address of code";
        }
      }
    }
    return std::nullopt;
  }

  // These are references, so the three objects must outlive this one; relocationProblem uses it
  // only as a temporary within one call.
  const ElfImage& image_;
  const DynamicSection& dynamic_;
  const SymbolTables& tables_;
  bool textRelocations_ = false;
  std::vector<LoaderTable> loaderTables_;
  std::vector<FunctionArray> arrays_;
};

}  // namespace

// Works with plain numbers until the last loop: the DT_RELA range is settled first, then the PLT
// range is joined to it or put after it, and only then are bytes read. The bounds are therefore
// tested on the ranges the loader would walk, which may differ from what single dynamic entries
// say.
std::optional<std::vector<RelocationRange>> relocationRanges(const ElfImage& image,
                                                             const DynamicSection& dynamic,
                                                             std::string& problem) {
  if (dynamic.find(kRelocationsWithoutAddend)) {
    problem =
        "it has relocations without addends (DT_REL), which the loader does not apply on "
        "this processor";
    return std::nullopt;
  }
  struct Range {
    const char* name;
    std::uint64_t address;
    std::uint64_t size;
    std::uint64_t relativeCount;
  };
  std::vector<Range> ranges;
  Range first{"its relocations (DT_RELA)", 0, 0, 0};
  if (const std::optional<std::uint64_t> relocations = dynamic.find(kRelocations)) {
    if (dynamic.find(kRelocationEntrySize) != kRelocationSize) {
      problem = "its relocations' entry size (DT_RELAENT) is not given as " +
                std::to_string(kRelocationSize) + " bytes";
      return std::nullopt;
    }
    // An address of 0 counts as having no relocations: the range stays empty and the last loop
    // skips it, unless the PLT's entries are joined to it.
    if (*relocations != 0) {
      const std::optional<std::uint64_t> size = dynamic.find(kRelocationsSize);
      if (!size) {
        problem = "it has relocations (DT_RELA) but no size for them (DT_RELASZ)";
        return std::nullopt;
      }
      first = {first.name, *relocations, *size, dynamic.find(kRelativeCount).value_or(0)};
    }
  } else if (dynamic.find(kRelocationsSize) || dynamic.find(kRelocationEntrySize) ||
             dynamic.find(kRelativeCount)) {
    problem =
        "it describes relocations (DT_RELASZ, DT_RELAENT or DT_RELACOUNT) that it does "
        "not have (DT_RELA)";
    return std::nullopt;
  }
  const std::optional<std::uint64_t> kind = dynamic.find(kPltRelocationKind);
  const std::optional<std::uint64_t> plt = dynamic.find(kPltRelocations);
  const std::optional<std::uint64_t> pltSize = dynamic.find(kPltRelocationsSize);
  if (!kind) {
    if (plt || pltSize) {
      problem =
          "it has PLT relocations (DT_JMPREL, DT_PLTRELSZ) but not their kind "
          "(DT_PLTREL), so the loader would leave them out";
      return std::nullopt;
    }
    ranges.push_back(first);
  } else if (*kind != kRelocationKindRela) {
    problem = "the kind of its PLT relocations (DT_PLTREL) is not one with addends (DT_RELA)";
    return std::nullopt;
  } else if (!plt || !pltSize) {
    problem =
        "it gives the kind of its PLT relocations (DT_PLTREL) but not where they are or "
        "their size (DT_JMPREL, DT_PLTRELSZ)";
    return std::nullopt;
  } else {
    // The same arithmetic as the loader's, wrapping where it wraps.
    if (first.address == 0) first.address = *plt;
    // The size of DT_RELA may already count the PLT's entries at its end, so they are taken off
    // here and put back by the next test. With DT_RELA at 0x1000 of size 0x90 and the PLT at
    // 0x1060 of size 0x30, both end at 0x1090; the size drops to 0x60, the range then ends where
    // the PLT starts, and joining them gives 0x90 again.
    if (first.address + first.size == *plt + *pltSize) first.size -= *pltSize;
    if (first.address + first.size == *plt) {
      first.size += *pltSize;
      ranges.push_back(first);
    } else {
      // Ranges that do not follow on stay apart, and the count of relative entries belongs to the
      // first alone.
      ranges.push_back(first);
      ranges.push_back({"its PLT relocations (DT_JMPREL)", *plt, *pltSize, 0});
    }
  }
  std::vector<RelocationRange> read;
  for (const Range& range : ranges) {
    if (range.size == 0) continue;
    const std::string name = range.name;
    if (range.size % kRelocationSize != 0) {
      problem = name + " are no whole number of entries";
      return std::nullopt;
    }
    std::optional<ImageBytes> entries = image.read(range.address, range.size);
    if (!entries) {
      problem = name + " lie outside its readable load segments";
      return std::nullopt;
    }
    // The count may equal the number of entries: 0x90 bytes hold 6, so 6 passes and 7 does not.
    // The limit also keeps the offset at which symbolsNamed starts within the table.
    if (range.relativeCount > range.size / kRelocationSize) {
      problem = "its count of relative relocations (DT_RELACOUNT) is larger than " + name;
      return std::nullopt;
    }
    // The name is a string literal, so the pointer stays valid after `ranges` is gone.
    read.push_back({range.name, range.address, range.relativeCount, std::move(*entries)});
  }
  return read;
}

// Passes over the counted relative entries, whose symbols the loader does not look at, and takes
// the index from the upper half of the second word of each entry after them. A highest index of 5
// gives 6; 0 means there was no entry to look at. The tables must be whole numbers of entries, as
// relocationRanges requires, or the last read would run past the end.
std::size_t symbolsNamed(const std::vector<RelocationRange>& ranges) {
  std::size_t named = 0;
  for (const RelocationRange& range : ranges) {
    for (std::size_t at = static_cast<std::size_t>(range.relativeCount * kRelocationSize);
         at < range.entries.size(); at += kRelocationSize) {
      named = std::max<std::size_t>(named, (range.entries.u64(at + 8) >> 32) + 1);
    }
  }
  return named;
}

// `tables` must reach the highest symbol index in `ranges`, because entries are looked up by index
// without a test.
std::optional<std::string> relocationProblem(const ElfImage& image, const DynamicSection& dynamic,
                                             const SymbolTables& tables,
                                             const std::vector<RelocationRange>& ranges) {
  return Relocation(image, dynamic, tables).problem(ranges);
}

}  // namespace testhost::elf
