// Console scripts run by the simulator with the real plug-in loaded: settings, plug-in
// commands and the simulator's own lines, ticks and frames. Each input runs bounded (see
// BoundedScript: its ticks are capped, its sim_svg and sim_replay lines dropped), in a
// fresh session, so that it reproduces alone and no state piles up from earlier inputs.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "fuzz/BoundedScript.h"
#include "fuzz/BuiltPlugin.h"
#include "fuzz/Check.h"
#include "tolvek-sim/Simulator.h"

using tolvek::fuzz::BoundedScript;
using tolvek::fuzz::boundedScript;
using tolvek::fuzz::builtPlugin;
using tolvek::fuzz::check;
using tolvek::fuzz::pinBuiltPlugin;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  pinBuiltPlugin();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const BoundedScript script = boundedScript({reinterpret_cast<const char*>(data), size});
  std::ostringstream log;
  tolvek_sim::Simulator session(log);
  check(session.load(builtPlugin()), "the plug-in loads: " + log.str());
  std::istringstream in(script.text);
  session.runScript(in, "");
  check(session.ticks() == script.ticks, "the script ran " + std::to_string(script.ticks) +
                                             " ticks, the simulator counts " +
                                             std::to_string(session.ticks()));
  return 0;
}
