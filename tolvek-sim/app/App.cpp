// tolvek-sim from its words: the options read, then --help, --version or a run.
#include "tolvek-sim/app/App.h"

#include <optional>
#include <string>

#include "testhost/Host.h"
#include "testhost/loader/DynamicLibrary.h"
#include "tolvek-sim/app/ChildLoad.h"
#include "tolvek-sim/app/Options.h"
#include "tolvek-sim/app/Run.h"
#include "tolvek-sim/app/Version.h"
#include "tolvek-sim/text/ShownLines.h"

namespace tolvek_sim {

namespace {

/// --version: this program's version with the commit it was built from, and the plug-in's
/// version, from its descriptor.
int printVersions(const Options& options, const AppConsole& console, std::ostream& out,
                  std::ostream& err) {
  out << "tolvek-sim " << kVersion;
  if (*kRevision != '\0') out << " (" << kRevision << ')';
  out << '\n';
  bool loadFailed = false;
  testhost::Host host([&](const std::string& message) {
    writeLine(err, "tolvek-sim: " + message);
    loadFailed = true;
  });
  host.setLoadProbe(childLoadProbe(console));
  if (!host.load(pluginOf(options, testhost::executableDirectory())) || loadFailed) {
    if (const std::string hint = missingPluginHint(options, testhost::executableDirectory());
        !hint.empty()) {
      writeLine(err, "tolvek-sim: " + hint);
    }
    return kStatusUsage;
  }
  const BakkesMod::Plugin::PluginDescriptor& plugin = *host.descriptor();
  out << "plug-in: " << plugin.displayName << ' ' << plugin.versionText << " (" << plugin.className
      << ", API build " << plugin.apiBuild << ")\n";
  return kStatusFine;
}

}  // namespace

int runApp(const std::vector<std::string>& args, const AppConsole& console) {
  std::string error;
  const std::optional<Options> options = parseOptions(args, error);
  // What is written here leaves escaped, as the run's lines do.
  ShownLines out(console.out);
  ShownLines err(console.err);
  if (!options) {
    writeLine(err.stream(), "tolvek-sim: " + error);
    err.stream() << "try 'tolvek-sim --help'\n";
    return kStatusUsage;
  }
  if (options->help) {
    out.stream() << helpText();
    return kStatusFine;
  }
  // The plug-in is looked for beside the program, which the system may not say where it is.
  if (!options->plugin && testhost::executableDirectory().empty()) {
    writeLine(err.stream(),
              "tolvek-sim: cannot look for the plug-in beside tolvek-sim: the "
              "system does not say where tolvek-sim is (no /proc); --plugin PATH "
              "names it");
    return kStatusUsage;
  }
  if (options->version) return printVersions(*options, console, out.stream(), err.stream());
  Run run(*options, console);
  return run.exec();
}

}  // namespace tolvek_sim
