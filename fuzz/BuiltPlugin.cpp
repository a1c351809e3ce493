// The built plug-in found beside the fuzz executable, and kept open for the whole process.
#include "fuzz/BuiltPlugin.h"

#include <optional>
#include <string>

#include "fuzz/Check.h"
#include "testhost/loader/DynamicLibrary.h"

namespace tolvek::fuzz {

std::filesystem::path builtPlugin() {
  return testhost::executableDirectory() / testhost::pluginFileName("tolvekPlugin");
}

void pinBuiltPlugin() {
  std::string error;
  static const std::optional<testhost::DynamicLibrary> pinned =
      testhost::DynamicLibrary::open(builtPlugin(), error);
  check(pinned.has_value(), "cannot open " + builtPlugin().string() + ": " + error);
}

}  // namespace tolvek::fuzz
