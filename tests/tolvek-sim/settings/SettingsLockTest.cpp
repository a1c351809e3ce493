// The wait for another run's lock on the settings file: bounded, told, and ended by a stop.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "SimulatorFixture.h"
#include "tests/support/ChildProcess.h"
#include "tests/tolvek-sim/settings/EditingInput.h"

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tolvek::test {
namespace {

#if !defined(_WIN32)

/// The lock another run holds on a file while it edits it, held by the test.
class HeldLock {
 public:
  explicit HeldLock(const std::filesystem::path& file)
      : descriptor_(::open(file.c_str(), O_RDONLY | O_CLOEXEC)) {
    if (descriptor_ < 0 || flock(descriptor_, LOCK_EX | LOCK_NB) != 0) {
      ADD_FAILURE() << "cannot lock " << file;
    }
  }
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;
  ~HeldLock() { release(); }
  void release() {
    if (descriptor_ >= 0) ::close(std::exchange(descriptor_, -1));
  }

 private:
  int descriptor_;
};

const std::string kSettings = "# mine\ntolvek_x_size \"500\"\n";

/// A run whose settings file another holds locked: from the start, or from a line on.
struct LockCase {
  const char* name;
  std::string script;
  int lockedFrom;  ///< the line read as the lock is taken; 0: before the run starts
  int status;
  bool started;      ///< the run went on: its lines ran, its picture was drawn
  std::string told;  ///< what the log holds
  friend void PrintTo(const LockCase& c, std::ostream* os) { *os << c.name; }
};

class HeldByAnother : public SimulatorTest, public ::testing::WithParamInterface<LockCase> {};

TEST_P(HeldByAnother, WaitsABoundedTimeAndLeavesTheFile) {
  const LockCase& c = GetParam();
  write("s.cfg", kSettings);
  std::optional<HeldLock> lock;
  if (c.lockedFrom == 0) lock.emplace(folder / "s.cfg");
  EditingInput input(c.script, c.lockedFrom, [&] { lock.emplace(folder / "s.cfg"); });
  std::istream in(&input);
  std::ostringstream out, err;
  tolvek_sim::AppConsole console = testConsole(in, out, err);
  console.settingsLockWait = std::chrono::milliseconds(300);
  const int status = tolvek_sim::runApp(
      {"--no-timing", "--settings", path("s.cfg"), "--svg", path("x.svg"), "-"}, console);
  EXPECT_EQ(status, c.status) << out.str() << err.str();
  EXPECT_NE(out.str().find(c.told), std::string::npos) << out.str();
  EXPECT_EQ(out.str().find("summary") != std::string::npos, c.started) << out.str();
  EXPECT_EQ(std::filesystem::exists(folder / "x.svg"), c.started);
  EXPECT_EQ(read("s.cfg"), kSettings);
}

INSTANTIATE_TEST_SUITE_P(
    Locks, HeldByAnother,
    ::testing::Values(
        // Nothing runs on settings not read: not a line, nor the picture of the end.
        LockCase{"AtTheStartTheRunDoesNotStart", "tolvek_x_size 120\nsim_tick\n", 0, 1, false,
                 "s.cfg\": another run held its lock for 300 ms; the run does not start\n"},
        LockCase{"AtTheEndTheChangesAreNotSavedAndSaidLost",
                 "tolvek_x_size 120\nsim_tick\ntolvek_z_size 900\n", 2, 1, true,
                 "s.cfg\": another run held its lock for 300 ms; lost: tolvek_x_size \"120\", "
                 "tolvek_z_size \"900\"\nsummary: 1 tick"},
        // A run that changed nothing has nothing to save, and no lock to wait for.
        LockCase{"AtTheEndOfARunThatChangedNothing", "tolvek_x_size 120\ntolvek_x_size 500\n", 1, 0,
                 true, "summary: 0 ticks (0.00 s), 1 frame, 0 bounces, 0 errors\n"}),
    [](const auto& info) { return std::string(info.param.name); });

/// A stop sent to a run that waits for the settings file's lock.
struct StopCase {
  const char* name;
  int signal;
  bool atTheEnd;  ///< the wait of the save at the end; otherwise that of the start
  bool endedBy;   ///< `signal` ended the session first, instead of the end of its lines
  std::string told;
  friend void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }
};

class StoppedWhileWaiting : public SimulatorTest, public ::testing::WithParamInterface<StopCase> {
 protected:
  /// Waits at most 20 s for `name` in the folder to hold `text`; what it holds then.
  std::string awaitText(const std::string& name, const std::string& text) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    std::string now = read(name);
    while (now.find(text) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      now = read(name);
    }
    return now;
  }
};

TEST_P(StoppedWhileWaiting, EndsTheWaitAtOnceAndLeavesTheFile) {
  const StopCase& c = GetParam();
  write("s.cfg", kSettings);
  // The lines come from a FIFO that the test writes, so that the lock is taken between them.
  ASSERT_EQ(mkfifo(path("lines").c_str(), 0600), 0);
  int lines = ::open(path("lines").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(lines, 0);
  std::optional<HeldLock> lock;
  if (!c.atTheEnd) lock.emplace(folder / "s.cfg");
  support::ChildProcess run(support::simulatorProgram(),
                            {"--no-timing", "--settings", path("s.cfg"), "-"}, folder / "out.txt",
                            folder / "err.txt", folder / "lines");
  // A check that fails leaves no run waiting for lines that will not come.
  const std::unique_ptr<void, std::function<void(void*)>> ending(&run, [&](void*) {
    if (lines >= 0) ::close(lines);
    if (!run.waitFor(std::chrono::milliseconds(0))) run.kill();
  });
  const std::string script = "tolvek_x_size 120\ntolvek_x_size\n";
  ASSERT_EQ(::write(lines, script.data(), script.size()), static_cast<ssize_t>(script.size()));
  if (c.atTheEnd) {
    ASSERT_NE(awaitText("out.txt", "tolvek_x_size \"120\"\n").find("\"120\""), std::string::npos);
    lock.emplace(folder / "s.cfg");
  }
  if (c.endedBy) {
    run.signal(c.signal);
  } else {
    ::close(std::exchange(lines, -1));
  }
  const std::string notice = "waiting for the settings file's lock, held by another run\n";
  ASSERT_NE(awaitText("out.txt", notice).find(notice), std::string::npos) << read("out.txt");
  run.signal(c.signal);
  // Far sooner than the wait's own end, which says it held its lock for 10 s.
  const std::optional<int> status = run.waitFor(std::chrono::seconds(8));
  ASSERT_TRUE(status.has_value()) << "the stop did not end the wait";
  EXPECT_EQ(*status, 1) << read("out.txt") << read("err.txt");
  EXPECT_NE(read("out.txt").find(c.told), std::string::npos) << read("out.txt");
  EXPECT_EQ(read("s.cfg"), kSettings);
}

INSTANTIATE_TEST_SUITE_P(
    Stops, StoppedWhileWaiting,
    ::testing::Values(
        StopCase{"SigtermAtTheStart", SIGTERM, false, false,
                 "\": the wait for its lock was stopped by SIGTERM; the run does not start\n"},
        StopCase{"CtrlCAtTheStart", SIGINT, false, false,
                 "\": the wait for its lock was stopped by Ctrl-C; the run does not start\n"},
        StopCase{"SigtermAtTheEnd", SIGTERM, true, false,
                 "\": the wait for its lock was stopped by SIGTERM; lost: tolvek_x_size "
                 "\"120\"\nsummary: 0 ticks"},
        // The save after a SIGTERM waits all the same, and a second SIGTERM ends that wait.
        StopCase{"ASecondSigtermAfterTheOneThatEndedTheSession", SIGTERM, true, true,
                 "error: stopped by SIGTERM; the rest of the lines are not run\nwaiting for the "
                 "settings file's lock, held by another run\nerror: the settings are not saved "
                 "to \""},
        StopCase{"CtrlCAtTheEnd", SIGINT, true, false,
                 "\": the wait for its lock was stopped by Ctrl-C; lost: tolvek_x_size "
                 "\"120\"\nsummary: 0 ticks"}),
    [](const auto& info) { return std::string(info.param.name); });

#endif

}  // namespace
}  // namespace tolvek::test
