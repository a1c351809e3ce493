#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "testhost/ElfDynamic.h"
#include "testhost/ElfImage.h"

namespace testhost::elf {

/// A relocation table (DT_RELA, DT_JMPREL) as the loader walks it.
struct RelocationRange {
  const char* name;             ///< what it is, for messages
  std::uint64_t address;        ///< where it starts, from the library's base
  std::uint64_t relativeCount;  ///< the leading entries applied as relative without a look
  ImageBytes entries;           ///< its entries, read whole
};

/// The relocation tables the loader walks, laid out as it lays them out (the PLT relocations
/// after the others, or joined to them when they follow on) and read whole, or nothing with
/// `problem` set to why the loader cannot read them or would leave some out.
std::optional<std::vector<RelocationRange>> relocationRanges(const ElfImage& image,
                                                             const DynamicSection& dynamic,
                                                             std::string& problem);

/// One more than the highest symbol index that the loader reads through `ranges`.
std::size_t symbolsNamed(const std::vector<RelocationRange>& ranges);

/// Why relocating and starting the library as the system's loader does would crash it: a
/// relocation table it cannot read whole, or whose count of relative entries is wrong, a
/// relocation of a kind it does not know, one that names no symbol, writes outside the
/// writable memory or into what the loader still reads, or an initialisation or
/// finalisation function it would call that is no code of the library. Nothing when none.
std::optional<std::string> relocationProblem(const ElfImage& image, const DynamicSection& dynamic,
                                             const SymbolTables& tables,
                                             const std::vector<RelocationRange>& ranges);

}  // namespace testhost::elf
