// A plug-in that crashes or hangs while it loads costs the child process that loads it
// first: the run ends with status 2 and the reason, and a stop during the wait ends it at once,
// as it does while the run's own load or unload hangs; what the library does to the stop
// signals is undone.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "SimulatorFixture.h"
#include "testhost/loader/DynamicLibrary.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FixtureCrash.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <cerrno>
#include <csignal>
#endif

namespace tolvek::test {
namespace {

using support::kCrashWhileLoading;
#if defined(_WIN32)
/// How standard error ends a line: in text mode on Windows.
constexpr const char* kLineEnd = "\r\n";
#else
constexpr const char* kLineEnd = "\n";
#endif

/// A library built beside the tests that a run refuses, and why.
struct RefusalCase {
  const char* name;
  const char* library;
  const char* reason;
  friend void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }
};

class RefusedPlugin : public SimulatorTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(RefusedPlugin, EndsTheRunWithStatus2AndTheReason) {
  const std::string library =
      (testhost::executableDirectory() / testhost::pluginFileName(GetParam().library)).string();
  const SimRun run = runScript("sim_tick\n", {"--plugin", library});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err,
            "tolvek-sim: cannot load the plug-in \"" + library + "\": " + GetParam().reason + "\n");
  EXPECT_EQ(run.out, "");
}

INSTANTIATE_TEST_SUITE_P(
    Libraries, RefusedPlugin,
    ::testing::Values(RefusalCase{"CrashInItsInitialiser", "crashInInit", kCrashWhileLoading},
                      RefusalCase{"CrashInOnLoad", "crashInOnLoad", kCrashWhileLoading},
                      RefusalCase{"HangInItsInitialiser", "hangInInit",
                                  "did not finish loading within 10 s"}),
    [](const auto& info) { return std::string(info.param.name); });

/// Sets the environment variable `name` for the processes started from now on.
void setEnvironment(const char* name, const std::string& value) {
#if defined(_WIN32)
  _putenv_s(name, value.c_str());
#else
  setenv(name, value.c_str(), 1);
#endif
}

using OwnLoad = SimulatorTest;

// The system's loader need not load a broken library the same way twice: one that loads in
// the child and crashes the run's own load after it (here in onLoad) is refused all the same.
TEST_F(OwnLoad, ACrashAfterTheChildLoadedIsARefusalToo) {
  const std::filesystem::path mark = folder / "loaded";
  const std::string library =
      (testhost::executableDirectory() / testhost::pluginFileName("crashAfterFirstLoad")).string();
  setEnvironment("TOLVEK_LOADED_MARK", mark.string());
  support::ChildProcess run(support::simulatorProgram(), {"--plugin", library, "--version"},
                            folder / "out.txt", folder / "err.txt");
  setEnvironment("TOLVEK_LOADED_MARK", "");
  const std::optional<int> status = run.waitFor(std::chrono::seconds(30));
  if (!status) run.kill();
  ASSERT_TRUE(status) << "no end";
  EXPECT_TRUE(std::filesystem::exists(mark)) << "the child never loaded it";
  EXPECT_EQ(*status, 2);
  EXPECT_EQ(read("err.txt"), "tolvek-sim: cannot load the plug-in \"" + library +
                                 "\": " + kCrashWhileLoading + kLineEnd);
}

#if defined(_WIN32)

// The child that loads a plug-in first is the running program itself, whatever its name.
TEST_F(OwnLoad, ARenamedProgramLoadsThePlugin) {
  const std::filesystem::path renamed = folder / "tolvek.exe";
  std::filesystem::copy_file(support::simulatorProgram(), renamed);
  const std::string library =
      (testhost::executableDirectory() / testhost::pluginFileName("tolvekPlugin")).string();
  support::ChildProcess run(renamed, {"--plugin", library, "--version"}, folder / "out.txt",
                            folder / "err.txt");
  const std::optional<int> status = run.waitFor(std::chrono::seconds(60));
  if (!status) run.kill();
  ASSERT_TRUE(status) << "no end";
  EXPECT_EQ(*status, 0) << read("err.txt");
  EXPECT_NE(read("out.txt").find("\nplug-in: Tolvek plugin "), std::string::npos)
      << read("out.txt");
}

// The child is in a job that ends it when its parent ends, however that ends.
TEST_F(OwnLoad, AKilledRunLeavesNoChild) {
  setEnvironment("TOLVEK_HANG_MARK", path("loading"));
  support::ChildProcess run(
      support::simulatorProgram(),
      {"--plugin", (testhost::executableDirectory() / "hangInInit.dll").string(), "--version"},
      folder / "out.txt", folder / "err.txt");
  setEnvironment("TOLVEK_HANG_MARK", "");
  // The child writes its process id once its load has begun.
  unsigned long child = 0;
  for (const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
       child == 0 && std::chrono::steady_clock::now() < deadline;) {
    std::ifstream(folder / "loading") >> child;
    if (child == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  run.kill();
  ASSERT_NE(child, 0u) << "the load never began";
  HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, child);
  if (process == nullptr) return;  // gone already
  const bool ended = WaitForSingleObject(process, 30'000) == WAIT_OBJECT_0;
  if (!ended) TerminateProcess(process, 1);
  CloseHandle(process);
  EXPECT_TRUE(ended) << "the child outlived its parent";
}

class ProbeOptionByHand : public SimulatorTest,
                          public ::testing::WithParamInterface<std::vector<std::string>> {};

// Typed by hand, the option that starts the child says what it is for and ends the program.
TEST_P(ProbeOptionByHand, IsRefusedWithWhatItIsFor) {
  support::ChildProcess run(support::simulatorProgram(), GetParam(), folder / "out.txt",
                            folder / "err.txt");
  const std::optional<int> status = run.waitFor(std::chrono::seconds(60));
  if (!status) run.kill();
  ASSERT_TRUE(status) << "no end";
  EXPECT_EQ(*status, 2);
  EXPECT_EQ(read("err.txt"),
            "tolvek-sim: --load-probe-child is tolvek-sim's own: it starts itself with it to load "
            "a plug-in first, and it is not for use by hand\r\n");
  EXPECT_EQ(read("out.txt"), "");
}

INSTANTIATE_TEST_SUITE_P(Lines, ProbeOptionByHand,
                         ::testing::Values(std::vector<std::string>{"--load-probe-child"},
                                           std::vector<std::string>{"--load-probe-child", "1234",
                                                                    "0", "x.dll"}));

#else

/// A signal sent to tolvek-sim while its plug-in hangs in the child, and the stop it names.
struct StopCase {
  const char* name;
  int signal;
  const char* stop;
  friend void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }
};

class StopWhileLoading : public SimulatorTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(StopWhileLoading, EndsTheRunAtOnceAndTheChildWithIt) {
  const std::filesystem::path mark = folder / "loading";
  setenv("TOLVEK_HANG_MARK", mark.c_str(), 1);
  support::ChildProcess run(
      support::simulatorProgram(),
      {"--plugin", (testhost::executableDirectory() / "hangInInit.so").string(), "-"},
      folder / "out.txt", folder / "err.txt");
  unsetenv("TOLVEK_HANG_MARK");
  // The child writes its process id once its load has begun.
  int child = 0;
  for (const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
       child == 0 && std::chrono::steady_clock::now() < deadline;) {
    std::ifstream(mark) >> child;
    if (child == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_NE(child, 0) << "the load never began";
  run.signal(GetParam().signal);
  const std::optional<int> status = run.waitFor(std::chrono::seconds(5));
  if (!status) run.kill();
  ASSERT_TRUE(status) << "no end after the stop";
  EXPECT_EQ(*status, 2);
  EXPECT_EQ(read("err.txt"), "tolvek-sim: cannot load the plug-in \"" +
                                 (testhost::executableDirectory() / "hangInInit.so").string() +
                                 "\": stopped by " + GetParam().stop + " while loading\n");
  // The hanging child went before its parent ended.
  EXPECT_EQ(kill(child, 0), -1);
  EXPECT_EQ(errno, ESRCH);
}

INSTANTIATE_TEST_SUITE_P(Signals, StopWhileLoading,
                         ::testing::Values(StopCase{"CtrlC", SIGINT, "Ctrl-C"},
                                           StopCase{"Sigterm", SIGTERM, "SIGTERM"}),
                         [](const auto& info) { return std::string(info.param.name); });

/// Waits until the process `pid` has taken the signal `signal` sent to it: one sent while
/// another of its kind is pending would be merged into that one.
bool taken(int pid, int signal) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    bool pending = false;
    for (std::string line; std::getline(status, line);) {
      if (line.starts_with("ShdPnd:") || line.starts_with("SigPnd:")) {
        pending = pending || ((std::stoull(line.substr(7), nullptr, 16) >> (signal - 1)) & 1) != 0;
      }
    }
    if (!pending) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

/// A plug-in that hangs in the run's own load or unload, after the child's went well, and the
/// signals that end the run then.
struct OwnHangCase {
  const char* name;
  const char* library;
  std::vector<int> signals;  ///< sent one after the other, each taken before the next
  const char* stage;         ///< "loading", "unloading"
  const char* stop;          ///< the stop the line names
  const char* lastRecord;    ///< the event of the trace's last record, on its file
  friend void PrintTo(const OwnHangCase& c, std::ostream* os) { *os << c.name; }
};

class StopWhileOwnLoadHangs : public SimulatorTest,
                              public ::testing::WithParamInterface<OwnHangCase> {};

TEST_P(StopWhileOwnLoadHangs, EndsTheRunAtOnceWithStatus2AfterTheTraceIsWritten) {
  const OwnHangCase& c = GetParam();
  const std::string library =
      (testhost::executableDirectory() / testhost::pluginFileName(c.library)).string();
  setenv("TOLVEK_LOADED_MARK", path("loaded").c_str(), 1);
  setenv("TOLVEK_HANG_MARK", path("hanging").c_str(), 1);
  support::ChildProcess run(support::simulatorProgram(),
                            {"--plugin", library, "--trace", path("t.jsonl"), "-"},
                            folder / "out.txt", folder / "err.txt");
  unsetenv("TOLVEK_LOADED_MARK");
  unsetenv("TOLVEK_HANG_MARK");
  // The run's own load writes its process id once it hangs.
  int hanging = 0;
  for (const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
       hanging == 0 && std::chrono::steady_clock::now() < deadline;) {
    std::ifstream(folder / "hanging") >> hanging;
    if (hanging == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (hanging == 0) run.kill();
  ASSERT_NE(hanging, 0) << "it never hung";
  for (std::size_t i = 0; i < c.signals.size(); ++i) {
    run.signal(c.signals[i]);
    if (i + 1 < c.signals.size() && !taken(hanging, c.signals[i])) {
      run.kill();
      FAIL() << "signal " << c.signals[i] << " never taken";
    }
  }
  const std::optional<int> status = run.waitFor(std::chrono::seconds(10));
  if (!status) run.kill();
  ASSERT_TRUE(status) << "no end after the stop";
  EXPECT_EQ(*status, 2);
  EXPECT_EQ(read("err.txt"), "tolvek-sim: the plug-in \"" + library + "\" did not finish " +
                                 c.stage + "; stopped by " + c.stop + "\n");
  const std::string trace = read("t.jsonl");
  const std::size_t last = trace.rfind('\n', trace.size() >= 2 ? trace.size() - 2 : 0);
  EXPECT_TRUE(trace.substr(last == std::string::npos ? 0 : last + 1)
                  .starts_with("{\"tick\":0,\"event\":\"" + std::string(c.lastRecord) + "\""))
      << trace;
}

INSTANTIATE_TEST_SUITE_P(Stages, StopWhileOwnLoadHangs,
                         ::testing::Values(OwnHangCase{"InitialiserAndSigterm",
                                                       "hangInInitialiserAfterFirstLoad",
                                                       {SIGTERM},
                                                       "loading",
                                                       "SIGTERM",
                                                       "load"},
                                           OwnHangCase{"InitialiserAndTwoCtrlCs",
                                                       "hangInInitialiserAfterFirstLoad",
                                                       {SIGINT, SIGINT},
                                                       "loading",
                                                       "Ctrl-C",
                                                       "load"},
                                           OwnHangCase{"OnUnloadAndSigterm",
                                                       "hangInOnUnloadAfterFirstLoad",
                                                       {SIGTERM},
                                                       "unloading",
                                                       "SIGTERM",
                                                       "unload"},
                                           OwnHangCase{"OnUnloadAndSighup",
                                                       "hangInOnUnloadAfterFirstLoad",
                                                       {SIGHUP},
                                                       "unloading",
                                                       "SIGHUP",
                                                       "unload"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A library whose initialiser ignores the stop signals leaves a served session that SIGTERM
// ends in order, and the user told.
TEST_F(OwnLoad, TheStopSignalsAreTheHostsAgainAfterTheLoad) {
  const std::string library = (testhost::executableDirectory() / "ignoreSignals.so").string();
  support::ChildProcess run(support::simulatorProgram(),
                            {"--plugin", library, "--serve", "--port", "0", "--no-timing"},
                            folder / "out.txt", folder / "err.txt");
  bool serving = false;
  for (const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
       !serving && std::chrono::steady_clock::now() < deadline;) {
    serving = read("out.txt").starts_with("open http://127.0.0.1:");
    if (!serving) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (!serving) run.kill();
  ASSERT_TRUE(serving) << read("err.txt");
  run.signal(SIGTERM);
  const std::optional<int> status = run.waitFor(std::chrono::seconds(10));
  if (!status) run.kill();
  ASSERT_TRUE(status) << "SIGTERM did not end it";
  EXPECT_EQ(*status, 0);
  EXPECT_EQ(read("err.txt"), "tolvek-sim: warning: the plug-in \"" + library +
                                 "\" changed the handling of SIGINT, SIGTERM and SIGHUP; "
                                 "tolvek-sim set it back\n");
  EXPECT_NE(read("out.txt").find("\nsummary: "), std::string::npos) << read("out.txt");
}

// The child stays after its unload as the program runs it, long enough for the thread that
// the library left running to crash there.
TEST_F(OwnLoad, AThreadLeftRunningIsCaughtInTheChild) {
  const std::string library = (testhost::executableDirectory() / "leaveThread.so").string();
  support::ChildProcess run(support::simulatorProgram(), {"--plugin", library, "--version"},
                            folder / "out.txt", folder / "err.txt");
  const std::optional<int> status = run.waitFor(std::chrono::seconds(30));
  if (!status) run.kill();
  ASSERT_TRUE(status) << "no end";
  EXPECT_EQ(*status, 2);
  EXPECT_EQ(read("err.txt"), "tolvek-sim: cannot load the plug-in \"" + library +
                                 "\": crashed after unloading (segmentation fault)\n");
}

#endif

}  // namespace
}  // namespace tolvek::test
