/*
 * Runs the ELF checks in the order they depend on each other and gives back the first problem
 * found, or nothing when the library passes. The relocation ranges are read before the symbol
 * tables because their entries, along with the dynamic symbol section, tell how many symbols must
 * be read.
 */
#include <algorithm>

#include "testhost/ElfDynamic.h"
#include "testhost/ElfImage.h"
#include "testhost/ElfRelocations.h"
#include "testhost/ElfSections.h"
#include "testhost/LibraryImage.h"

namespace testhost {

std::optional<std::string> elfLibraryProblem(const FileBytes& file) {
  std::string problem;
  const std::optional<elf::ElfImage> image = elf::elfImage(file, problem);
  if (!image) return problem;
  const std::optional<elf::SectionTable> sections = elf::sectionTable(*image, problem);
  // A file without section headers gives no table and no problem, so only a set problem stops
  // here.
  if (!problem.empty()) return problem;
  if (sections) {
    if (std::optional<std::string> found = elf::segmentsAgreeProblem(*image, *sections)) {
      return found;
    }
  }
  const std::optional<elf::DynamicSection> dynamic = elf::dynamicSection(*image, problem);
  if (!dynamic) return problem;
  std::size_t symbols = 0;
  if (sections) {
    if (std::optional<std::string> found =
            elf::dynamicAgreesProblem(*image, *sections, *dynamic, symbols)) {
      return found;
    }
  }
  const std::optional<std::vector<elf::RelocationRange>> relocations =
      elf::relocationRanges(*image, *dynamic, problem);
  if (!relocations) return problem;
  const std::optional<elf::SymbolTables> tables = elf::symbolTables(
      *image, *dynamic, std::max(symbols, elf::symbolsNamed(*relocations)), problem);
  if (!tables) return problem;
  return elf::relocationProblem(*image, *dynamic, *tables, *relocations);
}

}  // namespace testhost
