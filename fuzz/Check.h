// A property of a fuzz input that must hold, failing as a crash so that libFuzzer keeps the input.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

namespace tolvek::fuzz {

/// Ends the run as a crash when a property of the current input does not hold, so that
/// libFuzzer keeps the input as a reproducer.
inline void check(bool holds, const std::string& what) {
  if (holds) return;
  std::fprintf(stderr, "fuzz check failed: %s\n", what.c_str());
  std::abort();
}

}  // namespace tolvek::fuzz
