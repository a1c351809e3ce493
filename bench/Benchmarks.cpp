// What the plug-in's hot paths cost: each tick and render case through the plug-in
// library, beside its floor, the plug-in's own host calls with none of its work, the demo's
// simulator session for a million ticks, untraced and traced to /dev/null, and a tick of
// the ball's physics alone in the square room and in the game's arena. After the runs a
// table gives each case's times, their difference (the plug-in's own work), their ratio and
// the allocations per iteration, then each session's speed and peak memory, then the
// physics' ticks and their ratio.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/AllocationCounter.h"
#include "bench/DemoSession.h"
#include "bench/Scenario.h"
#include "tolvek-sim/physics/ArenaShape.h"
#include "tolvek-sim/physics/BallPhysics.h"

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

long peakKibibytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

/// The demo's session run for a million ticks, without picture and traced to /dev/null or
/// not: its speed, and its peak memory after 100 000 ticks and at the end, which must be the
/// same (the replay's recording fills its storage, reserved up front, within the first
/// 40 000 ticks).
void demoMillionTicks(benchmark::State& state, bool traced) {
  for (auto _ : state) {
    DemoSession session(traced);
    const auto start = std::chrono::steady_clock::now();
    session.tick(100000);
    const long peakAt100k = peakKibibytes();
    session.tick(900000);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    state.counters["peak_KiB_at_100k"] = static_cast<double>(peakAt100k);
    state.counters["peak_KiB_at_1M"] = static_cast<double>(peakKibibytes());
    state.counters["ticks_per_s"] = 1e6 / elapsed.count();
    state.counters["bounces"] = static_cast<double>(session.parts().bounces());
  }
}

/// A tick of the ball's physics alone in `shape`: a ball thrown across the world, thrown
/// anew every 10 s, so that it flies, bounces off walls and ramps, rolls and comes to rest.
void physicsTick(benchmark::State& state, tolvek_sim::WorldShape shape) {
  tolvek_sim::BallPhysics physics;
  physics.shape = shape;
  physics.ballRadius = tolvek_sim::worldBallRadius(shape);
  const testhost::Body thrown{{-1000, -2000, 300}, {1700, 2600, 900}};
  testhost::Body ball = thrown;
  tolvek_sim::BallState ballState;
  int tick = 0;
  const std::uint64_t before = allocationCount();
  for (auto _ : state) {
    if (++tick == 1200) {
      tick = 0;
      ball = thrown;
      ballState = {};
    }
    benchmark::DoNotOptimize(physics.step(ball, ballState));
  }
  state.counters["allocs_per_iter"] = benchmark::Counter(
      static_cast<double>(allocationCount() - before), benchmark::Counter::kAvgIterations);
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
      const std::string name = run.run_name.function_name;
      const auto counter = [&](const char* key) {
        const auto found = run.counters.find(key);
        return found == run.counters.end() ? 0.0 : found->second.value;
      };
      if (name.starts_with("sim/")) {
        sessions_[name] = {counter("ticks_per_s"), counter("peak_KiB_at_100k"),
                           counter("peak_KiB_at_1M")};
      } else {
        results_[name] = {run.GetAdjustedRealTime(), counter("allocs_per_iter")};
      }
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\n%-30s %12s %12s %12s %8s %14s\n", "case", "plugin (ns)", "floor (ns)",
                "difference", "ratio", "allocs/iter");
    for (const auto& [name, plugin] : results_) {
      if (!name.starts_with("plugin/")) continue;
      const std::string sub = name.substr(7);
      const auto floor = results_.find("floor/" + sub);
      if (floor == results_.end()) continue;
      const double floorNanoseconds = floor->second.nanoseconds;
      std::printf("%-30s %12.1f %12.1f %12.1f %7.2fx %6.0f / %-6.0f\n", sub.c_str(),
                  plugin.nanoseconds, floorNanoseconds, plugin.nanoseconds - floorNanoseconds,
                  plugin.nanoseconds / floorNanoseconds, plugin.allocations,
                  floor->second.allocations);
    }
    std::printf("\n%-36s %12s %22s\n", "session", "ticks/s", "peak KiB at 100k / 1M");
    for (const auto& [name, session] : sessions_) {
      std::printf("%-36s %12.0f %13.0f / %-8.0f\n", name.c_str(), session.ticksPerSecond,
                  session.peakAt100k, session.peakAt1M);
    }
    const auto room = results_.find("physics/room");
    const auto arena = results_.find("physics/game-arena");
    if (room != results_.end() && arena != results_.end()) {
      std::printf("\n%-30s %12s %12s %8s %14s\n", "physics tick", "room (ns)", "arena (ns)",
                  "ratio", "allocs/iter");
      std::printf("%-30s %12.1f %12.1f %7.2fx %6.0f / %-6.0f\n", "a ball thrown, every 10 s",
                  room->second.nanoseconds, arena->second.nanoseconds,
                  arena->second.nanoseconds / room->second.nanoseconds, room->second.allocations,
                  arena->second.allocations);
    }
  }

 private:
  struct Result {
    double nanoseconds;
    double allocations;
  };
  struct Session {
    double ticksPerSecond;
    double peakAt100k;  ///< KiB
    double peakAt1M;    ///< KiB
  };
  std::map<std::string, Result> results_;
  std::map<std::string, Session> sessions_;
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
  benchmark::RegisterBenchmark("physics/room", [](benchmark::State& state) {
    physicsTick(state, tolvek_sim::WorldShape::Room);
  });
  benchmark::RegisterBenchmark("physics/game-arena", [](benchmark::State& state) {
    physicsTick(state, tolvek_sim::WorldShape::Arena);
  });
  for (const bool traced : {false, true}) {
    benchmark::RegisterBenchmark(
        traced ? "sim/demo/1000000-ticks/traced" : "sim/demo/1000000-ticks",
        [traced](benchmark::State& state) { demoMillionTicks(state, traced); })
        ->Iterations(1)
        ->Repetitions(1)
        ->Unit(benchmark::kMillisecond);
  }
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
