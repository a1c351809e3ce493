// Bytes checked as a library file, both as an ELF library and as a PE one. Every refusal
// gives a reason, and neither check crashes or reads outside the file: the checks read only
// through the file's reader, which stops the run on a read past its end, and AddressSanitizer
// watches the copies. Nothing is loaded.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "fuzz/Check.h"
#include "testhost/LibraryImage.h"

using tolvek::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const testhost::FileBytes file{
      size, [data, size](std::uint64_t offset, std::size_t count, unsigned char* out) {
        check(offset <= size && count <= size - offset,
              "a read of " + std::to_string(count) + " bytes at " + std::to_string(offset) +
                  " stays inside the file of " + std::to_string(size));
        std::copy_n(data + offset, count, out);
        return true;
      }};
  for (const std::optional<std::string>& problem :
       {testhost::elfLibraryProblem(file), testhost::peLibraryProblem(file)}) {
    check(!problem || !problem->empty(), "a refusal gives a reason");
  }
  return 0;
}
