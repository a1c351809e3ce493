#include <iostream>
#include <string>
#include <vector>

#include "tolvek-sim/App.h"

#if defined(_WIN32)
#include <io.h>
#define isatty _isatty
#else
#include <unistd.h>
#endif

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  return tolvek_sim::runApp(args, std::cin, std::cout, std::cerr, isatty(0) != 0);
}
