// Instructions per tick and per frame in each case, through the plug-in and through its
// floor, and per tick of the demo's simulator session, untraced and traced. Run under
// callgrind (bench/instructions.sh does): unlike times, the counts are the same from run to
// run, whatever else the machine is doing.
#include <valgrind/callgrind.h>

#include <cstdio>
#include <string>

#include "bench/DemoSession.h"
#include "bench/Scenario.h"

namespace {

constexpr int kIterations = 10000;

/// Warms the case up, then counts the instructions of kIterations runs into a callgrind
/// dump named after the benchmark.
template <typename Case>
void count(Case c, bench::Runner runner) {
  bench::Scenario scenario(c, runner);
  for (int i = 0; i < 1000; ++i) scenario.run(c);
  CALLGRIND_ZERO_STATS;
  for (int i = 0; i < kIterations; ++i) scenario.run(c);
  // Kept in a variable: the macro stores its argument in a statement of its own, so a
  // temporary would be gone by the time callgrind reads the name.
  const std::string name = bench::benchmarkName(runner, c);
  CALLGRIND_DUMP_STATS_AT(name.c_str());
}

/// The same for kIterations ticks of the demo's session, after its first 1000.
void countDemo(bool traced) {
  bench::DemoSession session(traced);
  session.tick(1000);
  CALLGRIND_ZERO_STATS;
  session.tick(kIterations);
  CALLGRIND_DUMP_STATS_AT(traced ? "sim/demo/traced" : "sim/demo/untraced");
}

}  // namespace

int main() {
  if (!RUNNING_ON_VALGRIND) {
    std::fprintf(stderr, "tolvek_instructions counts under callgrind: bench/instructions.sh\n");
    return 2;
  }
  std::printf("iterations %d\n", kIterations);
  for (const bench::Runner runner : bench::kRunners) {
    for (const bench::TickCase c : bench::kTickCases) count(c, runner);
    for (const bench::RenderCase c : bench::kRenderCases) count(c, runner);
  }
  countDemo(false);
  countDemo(true);
  return 0;
}
