#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "testhost/ElfDynamic.h"
#include "testhost/ElfImage.h"
#include "testhost/ImageBytes.h"

namespace testhost::elf {

/// A section header (Elf64_Shdr).
struct Section {
  std::size_t index;      ///< its place in the table, from 0
  std::uint32_t name;     ///< sh_name: its name's offset in the section names
  std::uint32_t type;     ///< sh_type
  std::uint64_t flags;    ///< sh_flags
  std::uint64_t address;  ///< sh_addr: where it goes, from the library's base
  std::uint64_t offset;   ///< sh_offset: where its bytes start in the file
  std::uint64_t size;     ///< sh_size
  std::uint32_t link;     ///< sh_link
};

/// The section header table: the layout the linker gave the library, which the loader never
/// reads but which its program headers and dynamic section describe again for the loader.
/// Where they disagree, the loader would map, relocate or call something other than what
/// was built, which the checks of what it reads cannot tell.
class SectionTable {
 public:
  SectionTable(std::vector<Section> sections, ImageBytes names)
      : sections_(std::move(sections)), names_(std::move(names)) {}

  const std::vector<Section>& sections() const { return sections_; }
  /// The section's name, or nothing when it is not a short name of printable characters.
  std::string plainName(const Section& section) const;
  /// "section .text", or "section 12" when its name is not plain, for messages.
  std::string name(const Section& section) const;
  /// The allocated section of `type` at `address`, or null.
  const Section* at(std::uint32_t type, std::uint64_t address) const;
  /// The first allocated section of `type`, or null.
  const Section* first(std::uint32_t type) const;

 private:
  std::vector<Section> sections_;
  ImageBytes names_;
};

/// The library's section headers, nothing when it has none (e_shoff and e_shnum both 0), or
/// nothing with `problem` set when the table lies outside the file or is malformed.
std::optional<SectionTable> sectionTable(const ElfImage& image, std::string& problem);

/// Why the load segments do not map each allocated section where the section headers put
/// it, from where the file holds it and with the access it needs; nothing when they do.
std::optional<std::string> segmentsAgreeProblem(const ElfImage& image,
                                                const SectionTable& sections);

/// Why the dynamic section names a table other than the one of that kind the section
/// headers hold, or leaves one out: the dynamic segment itself, the string and symbol
/// tables, the hash tables, the versions, the relocations and the init and fini arrays, and
/// why its initialisation and finalisation functions start no code section or function.
/// Nothing when they agree. Sets `symbols` to the dynamic symbol table's count of symbols.
std::optional<std::string> dynamicAgreesProblem(const ElfImage& image, const SectionTable& sections,
                                                const DynamicSection& dynamic,
                                                std::size_t& symbols);

}  // namespace testhost::elf
