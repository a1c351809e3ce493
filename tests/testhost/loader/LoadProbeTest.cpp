// A host that loads (and unloads) each plug-in first in a child process refuses, with the
// reason, a library that crashes, hangs or cuts the child's report short there, and goes on
// to load one whose load there came to its end, as the child's exit tells.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "testhost/Host.h"
#include "testhost/loader/DynamicLibrary.h"
#include "testhost/loader/LoadProbe.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FixtureCrash.h"
#include "tests/support/TemporaryFolder.h"

#if !defined(_WIN32)
#include <sched.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <ctime>
#endif

namespace tolvek::test {
namespace {

using support::kCrashWhileLoading;
using support::kCrashWhileUnloading;
#if !defined(_WIN32)
constexpr const char* kCutShort = "closed the report's pipe or replaced the process while loading";
#endif

/// A stop that a probe sees once a minute has passed: a child that the probe would wait for
/// without end makes a refusal that no case expects, instead of a test that never ends.
std::function<std::optional<std::string>()> stopAfterAMinute() {
  const auto start = std::chrono::steady_clock::now();
  return [start]() -> std::optional<std::string> {
    if (std::chrono::steady_clock::now() - start < std::chrono::minutes(1)) return std::nullopt;
    return "the test's minute";
  };
}

/// A library loaded with a probe, and what the host then says; no reason when it loads.
struct ProbeCase {
  const char* name;
  const char* library;  ///< a library built beside the tests, without its extension
  const char* reason;   ///< the refusal after the plug-in's path, or null when it loads
  std::chrono::milliseconds deadline = std::chrono::seconds(10);
  friend void PrintTo(const ProbeCase& c, std::ostream* os) { *os << c.name; }
};

class ProbedLoad : public ::testing::TestWithParam<ProbeCase> {};

TEST_P(ProbedLoad, RefusesWhatCrashesOrHangsInTheChild) {
  std::vector<std::string> errors;
  testhost::Host host([&](const std::string& message) { errors.push_back(message); });
  testhost::LoadProbe probe;
  probe.trial = &testhost::Host::trialLoad;
  probe.program = support::simulatorProgram();
  probe.deadline = GetParam().deadline;
  probe.stopped = stopAfterAMinute();
  host.setLoadProbe(probe);
  const std::filesystem::path library =
      testhost::executableDirectory() / testhost::pluginFileName(GetParam().library);
  const bool loaded = host.load(library);
  if (GetParam().reason == nullptr) {
    EXPECT_TRUE(loaded);
    EXPECT_TRUE(errors.empty()) << errors.front();
    return;
  }
  EXPECT_FALSE(loaded);
  EXPECT_FALSE(host.loaded());
  EXPECT_EQ(errors, std::vector<std::string>{"cannot load the plug-in \"" + library.string() +
                                             "\": " + GetParam().reason});
}

INSTANTIATE_TEST_SUITE_P(
    Libraries, ProbedLoad,
    ::testing::Values(
        ProbeCase{"Plugin", "tolvekPlugin", nullptr},
        // Refused in the child as here: the host's own load says why.
        ProbeCase{"RefusedThereToo", "noDeleteMe", "it does not export \"deleteMe\""},
        ProbeCase{"CrashInItsInitialiser", "crashInInit", kCrashWhileLoading},
        ProbeCase{"CrashInOnLoad", "crashInOnLoad", kCrashWhileLoading},
        ProbeCase{"CrashInOnUnload", "crashInOnUnload", kCrashWhileUnloading},
        ProbeCase{"HangInItsInitialiser", "hangInInit", "did not finish loading within 300 ms",
                  std::chrono::milliseconds(300)},
        // One long sleep, with no waking that would show the child's time move.
        ProbeCase{"SleepInItsInitialiser", "sleepInInit", "did not finish loading within 300 ms",
                  std::chrono::milliseconds(300)}
#if !defined(_WIN32)
        ,
        // The child ends normally after its descriptors were closed, and it runs
        // on as another program.
        ProbeCase{"ClosesItsDescriptors", "closeDescriptors", kCutShort},
        ProbeCase{"ReplacesTheProcess", "replaceProcess", kCutShort},
        // The thread crashes in the child's stay after the unload.
        ProbeCase{"LeavesAThreadRunning", "leaveThread",
                  "crashed after unloading (segmentation fault)"}
#endif
        ),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProbedLoad, AStopEndsTheWait) {
  std::vector<std::string> errors;
  testhost::Host host([&](const std::string& message) { errors.push_back(message); });
  testhost::LoadProbe probe;
  probe.trial = &testhost::Host::trialLoad;
  probe.program = support::simulatorProgram();
  probe.stopped = []() -> std::optional<std::string> { return "Ctrl-C"; };
  host.setLoadProbe(probe);
  const std::filesystem::path library =
      testhost::executableDirectory() / testhost::pluginFileName("hangInInit");
  EXPECT_FALSE(host.load(library));
  EXPECT_EQ(errors, std::vector<std::string>{"cannot load the plug-in \"" + library.string() +
                                             "\": stopped by Ctrl-C while loading"});
}

#if !defined(_WIN32)

/// Sets the environment variable `name` while it lives.
class Environment {
 public:
  Environment(const char* name, const std::string& value) : name_(name) {
    setenv(name, value.c_str(), 1);
  }
  ~Environment() { unsetenv(name_); }
  Environment(const Environment&) = delete;
  Environment& operator=(const Environment&) = delete;

 private:
  const char* name_;
};

// The helper that the library starts holds the report's pipe open long after the child has
// ended: the child's exit is what the wait sees, and the load goes on well within a deadline
// that a wait for the pipe's end would sit out.
TEST(ProbedLoad, AHelperThatHoldsThePipeDoesNotHoldTheLoad) {
  // The helpers, the child's and this process's own load's, live while the mark does: they
  // go with the test.
  const struct Mark {
    std::filesystem::path folder = support::newTemporaryFolder("tolvek-probe-helper");
    std::filesystem::path file = folder / "helping";
    ~Mark() {
      std::error_code unused;
      std::filesystem::remove_all(folder, unused);
    }
  } mark;
  std::ofstream{mark.file};
  const Environment helper("TOLVEK_HELPER_WHILE", mark.file.string());
  std::vector<std::string> errors;
  testhost::Host host([&](const std::string& message) { errors.push_back(message); });
  testhost::LoadProbe probe;
  probe.trial = &testhost::Host::trialLoad;
  probe.deadline = std::chrono::seconds(3);
  probe.stopped = stopAfterAMinute();
  host.setLoadProbe(probe);
  EXPECT_TRUE(host.load(testhost::executableDirectory() / "forkHelper.so"));
  EXPECT_EQ(errors, std::vector<std::string>{});
}

/// Uses `cpu` of the calling thread's processor time, spinning.
void spinFor(std::chrono::nanoseconds cpu) {
  timespec used{};
  do {
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &used);
  } while (std::chrono::seconds(used.tv_sec) + std::chrono::nanoseconds(used.tv_nsec) < cpu);
}

// The deadline counts the child's own time: one that spins uses it up as one that sleeps does
// (HangInItsInitialiser), and one that waits for a processor all the while does not.
TEST(ProbedLoad, AChildThatSpinsIsHung) {
  testhost::LoadProbe probe;
  // Far longer than the deadline, so that a child left to spin comes to its end all the same.
  probe.trial = [](const std::filesystem::path&, const std::function<void()>&) {
    spinFor(std::chrono::seconds(20));
  };
  probe.deadline = std::chrono::milliseconds(300);
  probe.unloadedStay = std::chrono::milliseconds(0);
  EXPECT_EQ(testhost::probeLoad("spinning", probe), "did not finish loading within 300 ms");
}

TEST(ProbedLoad, AChildStarvedOfProcessorsIsNotHung) {
  testhost::LoadProbe probe;
  // 20 ms of work at the lowest priority, beside a process spinning at the normal one on the
  // same processor: over 1 s of wall time, more than twice the deadline.
  probe.trial = [](const std::filesystem::path&, const std::function<void()>& loaded) {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    sched_setaffinity(0, sizeof one, &one);
    const pid_t spinner = fork();
    if (spinner == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      spinFor(std::chrono::seconds(20));
      _exit(0);
    }
    setpriority(PRIO_PROCESS, 0, 19);
    spinFor(std::chrono::milliseconds(20));
    kill(spinner, SIGKILL);
    loaded();
  };
  probe.deadline = std::chrono::milliseconds(500);
  probe.unloadedStay = std::chrono::milliseconds(0);
  EXPECT_EQ(testhost::probeLoad("starved", probe), std::nullopt);
}

#endif

}  // namespace
}  // namespace tolvek::test
