// The stop signals' handlers: set again after other code changed them, and, while code runs
// that may never return, ending the process at once for a stop that ends the session.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tests/support/TemporaryFolder.h"
#include "tolvek-sim/platform/StopSignals.h"
#include "tolvek-sim/platform/StopsEndAtOnce.h"

namespace tolvek::test {
namespace {

/// A folder of the test's own, removed with it.
struct Folder {
  std::filesystem::path path = support::newTemporaryFolder("tolvek-stop-signals");
  ~Folder() {
    std::error_code unused;
    std::filesystem::remove_all(path, unused);
  }
  std::string read(const char* name) const {
    std::ifstream in(path / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
};

/// Signals raised while a StopsEndAtOnce lives, and what they do.
struct AtOnceCase {
  const char* name;
  int before;                ///< a stop recorded before it began, or 0
  std::vector<int> signals;  ///< raised one after another
  int returned;              ///< how many of them returned before one ended the process
  const char* stop;          ///< the stop whose line ended it, or null when none did
  friend void PrintTo(const AtOnceCase& c, std::ostream* os) { *os << c.name; }
};

class StopsAtOnce : public ::testing::TestWithParam<AtOnceCase> {};

TEST_P(StopsAtOnce, EndTheProcessForAStopThatEndsTheSession) {
  const AtOnceCase& c = GetParam();
  const Folder folder;
  // A process of its own takes the signals, its standard error in a file.
  const int status = support::runForked([&] {
    const int err = ::open((folder.path / "err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (err < 0 || dup2(err, 2) < 0) return 100;
    tolvek_sim::installStopHandlers();
    if (c.before != 0) tolvek_sim::requestStop(c.before);
    std::ofstream returned(folder.path / "returned.txt");
    const tolvek_sim::StopsEndAtOnce atOnce(
        [](const char* stop) { return std::string("stopped by ") + stop + "\n"; }, 2);
    // A signal raised is handled before raise returns.
    for (const int signal : c.signals) {
      raise(signal);
      returned << "returned\n" << std::flush;
    }
    return 0;
  });
  EXPECT_EQ(status, c.stop != nullptr ? 2 : 0);
  EXPECT_EQ(folder.read("err.txt"),
            c.stop != nullptr ? "stopped by " + std::string(c.stop) + "\n" : std::string());
  std::string returns;
  for (int i = 0; i < c.returned; ++i) returns += "returned\n";
  EXPECT_EQ(folder.read("returned.txt"), returns);
}

INSTANTIATE_TEST_SUITE_P(
    Stops, StopsAtOnce,
    ::testing::Values(AtOnceCase{"OneCtrlCIsOnlyRecorded", 0, {SIGINT}, 1, nullptr},
                      AtOnceCase{"ASecondCtrlCEndsIt", 0, {SIGINT, SIGINT}, 1, "Ctrl-C"},
                      AtOnceCase{"SigtermEndsIt", 0, {SIGTERM}, 0, "SIGTERM"},
                      AtOnceCase{"SighupEndsIt", 0, {SIGHUP}, 0, "SIGHUP"},
                      // The session was ending already: this Ctrl-C is the second.
                      AtOnceCase{
                          "ACtrlCAfterAStopRecordedBeforeEndsIt", SIGTERM, {SIGINT}, 0, "Ctrl-C"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StopsAtOnce, OnceGoneAStopIsOnlyRecorded) {
  const Folder folder;
  const int status = support::runForked([&] {
    const int err = ::open((folder.path / "err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (err < 0 || dup2(err, 2) < 0) return 100;
    tolvek_sim::installStopHandlers();
    {
      const tolvek_sim::StopsEndAtOnce atOnce([](const char*) { return std::string("ended\n"); },
                                              2);
    }
    raise(SIGTERM);
    return tolvek_sim::pendingStop() == SIGTERM ? 0 : 101;
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(folder.read("err.txt"), "");
}

TEST(StopHandlers, AreSetAgainWhereOtherCodeChangedThem) {
  const int status = support::runForked([] {
    tolvek_sim::installStopHandlers();
    if (!tolvek_sim::restoreStopHandlers().empty()) return 100;
    // What a library's initialiser may do: ignore one, block one, take SIGPIPE's ignore away.
    std::signal(SIGINT, SIG_IGN);
    sigset_t hangUp;
    sigemptyset(&hangUp);
    sigaddset(&hangUp, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &hangUp, nullptr);
    std::signal(SIGPIPE, SIG_DFL);
    const std::vector<const char*> changed = tolvek_sim::restoreStopHandlers();
    if (std::vector<std::string>(changed.begin(), changed.end()) !=
        std::vector<std::string>{"SIGINT", "SIGHUP", "SIGPIPE"}) {
      return 101;
    }
    if (!tolvek_sim::restoreStopHandlers().empty()) return 102;
    // Each is the host's again: SIGPIPE ignored, SIGHUP taken and recorded, then SIGINT.
    raise(SIGPIPE);
    raise(SIGHUP);
    if (tolvek_sim::pendingStop() != SIGHUP) return 103;
    raise(SIGINT);
    return tolvek_sim::interruptCount() == 1 ? 0 : 104;
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace tolvek::test
