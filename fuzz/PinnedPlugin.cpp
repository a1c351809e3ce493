// The start of a fuzz target that loads the built plug-in afresh for each input: the
// library is pinned first (see pinBuiltPlugin).
#include "fuzz/BuiltPlugin.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  tolvek::fuzz::pinBuiltPlugin();
  return 0;
}
