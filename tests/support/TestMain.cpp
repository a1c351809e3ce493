// The test program's start: the tests, or, started with testhost::kProbeOption, the child that
// loads a plug-in first for a session that a test runs in this process (on Windows the
// running program is that child).
#include <gtest/gtest.h>

#include <iostream>
#include <string>

#include "testhost/Host.h"
#include "testhost/loader/LoadProbe.h"

int main(int argc, char** argv) {
#if defined(_WIN32)
  if (argc > 1 && std::string(argv[1]) == testhost::kProbeOption) {
    testhost::runProbeChild(&testhost::Host::trialLoad);
    std::cerr << "tolvek_tests: " << testhost::kProbeOption << " is the test program's own\n";
    return 2;
  }
#endif
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
