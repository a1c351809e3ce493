// Instructions per tick and per frame in each case, through the plug-in and through its
// floor. Run under callgrind (bench/instructions.sh does): unlike times, the counts are
// the same from run to run, whatever else the machine is doing.
#include <valgrind/callgrind.h>

#include <cstdio>
#include <string>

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
  CALLGRIND_DUMP_STATS_AT(bench::benchmarkName(runner, c).c_str());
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
  return 0;
}
