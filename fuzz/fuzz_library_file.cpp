// Bytes checked as the start of a library file, both as an ELF library and as a PE one, and
// as the start of a longer file. Every refusal gives a reason, and neither check crashes or
// reads outside the bytes it is given: AddressSanitizer watches the copy they are read from.
// Nothing is loaded.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/Check.h"
#include "testhost/loader/LibraryFile.h"

using tolvek::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A copy of its own, so that a read past the end of the start is one past the allocation.
  const std::vector<char> bytes(data, data + std::min(size, testhost::kLibraryStartBytes));
  const std::string_view start(bytes.data(), bytes.size());
  for (const std::uint64_t fileSize : {std::uint64_t{size}, std::uint64_t{size} + 0x10000}) {
    for (const std::optional<std::string>& problem :
         {testhost::elfStartProblem(start, fileSize), testhost::peStartProblem(start, fileSize)}) {
      check(!problem || !problem->empty(), "a refusal gives a reason");
    }
  }
  return 0;
}
