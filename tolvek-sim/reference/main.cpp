// tolvek-sim-reference MANPAGE COMPLETION PLUGIN_FOLDER EXAMPLES_FOLDER DOCS_FOLDER: writes
// tolvek-sim's manual page and its bash completion, from its options (and the page's CONSOLE
// section from the definitions of the console's lines); the folders are where
// an install puts the plug-in, the examples and the README, from its prefix. A program of
// the build alone, which the install rules run (cmake/Install.cmake).
#include <fstream>
#include <iostream>
#include <string>

#include "tolvek-sim/reference/BashCompletion.h"
#include "tolvek-sim/reference/ManPage.h"

namespace {

/// Writes `text` to `path` whole, or says why not.
bool write(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  out.close();
  if (!out) std::cerr << "tolvek-sim-reference: cannot write " << path << '\n';
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::cerr << "usage: tolvek-sim-reference MANPAGE COMPLETION PLUGIN_FOLDER EXAMPLES_FOLDER "
                 "DOCS_FOLDER\n";
    return 2;
  }
  const tolvek_sim::CommandLineFacts facts = tolvek_sim::commandLineFacts();
  const bool written = write(argv[1], tolvek_sim::manPage(facts, {argv[3], argv[4], argv[5]})) &&
                       write(argv[2], tolvek_sim::bashCompletion(facts));
  return written ? 0 : 1;
}
