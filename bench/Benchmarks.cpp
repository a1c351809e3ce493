// What the plug-in's hot paths cost: each tick and render case through the plug-in
// library, beside its floor, the same host calls with none of the plug-in's work. After the
// runs a table gives each case's ratio plugin / floor and its allocations per iteration.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "bench/AllocationCounter.h"
#include "bench/Scenario.h"
#include "testhost/DynamicLibrary.h"
#include "tolvek-sim/Demo.h"
#include "tolvek-sim/Simulator.h"

namespace bench {
namespace {

template <typename Case>
void measure(benchmark::State& state, Case c, Runner runner) {
  Scenario scenario(c, runner);
  for (int i = 0; i < 1000; ++i) scenario.run(c);  // first uses may allocate: storage that is kept
  const std::uint64_t before = allocationCount();
  for (auto _ : state) scenario.run(c);
  state.counters["allocs_per_iter"] = benchmark::Counter(
      static_cast<double>(allocationCount() - before), benchmark::Counter::kAvgIterations);
  if (!scenario.errors().empty()) state.SkipWithError(scenario.errors().front().c_str());
}

/// Discards what is written to it: the simulator's log, when only its speed matters.
class NullBuffer final : public std::streambuf {
 protected:
  int_type overflow(int_type c) override { return traits_type::not_eof(c); }
  std::streamsize xsputn(const char*, std::streamsize count) override { return count; }
};

long peakKibibytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

/// The demo's session run for a million ticks, without trace or picture: its speed, and its
/// peak memory after 10 000 ticks and at the end, which must be the same.
void demoMillionTicks(benchmark::State& state) {
  for (auto _ : state) {
    NullBuffer discard;
    std::ostream log(&discard);
    tolvek_sim::Simulator session(log);
    if (!session.load(testhost::executableDirectory() / "tolvekPlugin")) {
      state.SkipWithError("cannot load the plug-in");
      return;
    }
    std::istringstream demo(tolvek_sim::kDemoScript);
    int number = 0;
    for (std::string line; std::getline(demo, line);) {
      if (!line.starts_with("sim_tick")) session.runLine(line, ++number);
    }
    const auto start = std::chrono::steady_clock::now();
    session.runLine("sim_tick 10000", ++number);
    const long peakAt10k = peakKibibytes();
    session.runLine("sim_tick 990000", ++number);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    state.counters["peak_KiB_at_10k"] = static_cast<double>(peakAt10k);
    state.counters["peak_KiB_at_1M"] = static_cast<double>(peakKibibytes());
    state.counters["ticks_per_s"] = 1e6 / elapsed.count();
    state.counters["bounces"] = static_cast<double>(session.bounces());
  }
}

/// Prints the usual table, then each case's ratio of plug-in to floor.
class RatioReporter final : public benchmark::ConsoleReporter {
 public:
  RatioReporter() : ConsoleReporter(OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      // With repetitions, the median stands for the case; otherwise its one run.
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
      std::string name = run.run_name.function_name;
      const auto allocs = run.counters.find("allocs_per_iter");
      results_[name] = {run.GetAdjustedRealTime(),
                        allocs == run.counters.end() ? 0.0 : allocs->second.value};
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\n%-30s %12s %12s %8s %14s\n", "case", "plugin (ns)", "floor (ns)", "ratio",
                "allocs/iter");
    for (const auto& [name, plugin] : results_) {
      if (!name.starts_with("plugin/")) continue;
      const std::string sub = name.substr(7);
      const auto floor = results_.find("floor/" + sub);
      if (floor == results_.end()) continue;
      std::printf("%-30s %12.1f %12.1f %7.2fx %6.0f / %-6.0f\n", sub.c_str(), plugin.nanoseconds,
                  floor->second.nanoseconds, plugin.nanoseconds / floor->second.nanoseconds,
                  plugin.allocations, floor->second.allocations);
    }
  }

 private:
  struct Result {
    double nanoseconds;
    double allocations;
  };
  std::map<std::string, Result> results_;
};

void registerBenchmarks() {
  const auto add = [](auto c, Runner runner) {
    benchmark::RegisterBenchmark(
        benchmarkName(runner, c).c_str(),
        [c, runner](benchmark::State& state) { measure(state, c, runner); });
  };
  for (const TickCase c : kTickCases) {
    for (const Runner runner : kRunners) add(c, runner);
  }
  for (const RenderCase c : kRenderCases) {
    for (const Runner runner : kRunners) add(c, runner);
  }
  benchmark::RegisterBenchmark("sim/demo/1000000-ticks", demoMillionTicks)
      ->Iterations(1)
      ->Repetitions(1)
      ->Unit(benchmark::kMillisecond);
}

}  // namespace
}  // namespace bench

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  bench::registerBenchmarks();
  bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
