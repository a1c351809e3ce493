// Without /proc (a chroot, a small container) tolvek-sim finds its own file by the name it was
// started by, and says so when that names none: its version, its help and a session work.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <ostream>
#include <string>
#include <vector>

#include "SimulatorFixture.h"
#include "testhost/loader/DynamicLibrary.h"
#include "tests/support/ChildProcess.h"

namespace tolvek::test {
namespace {

/// What the process of its own returns when it cannot take a /proc of its own.
constexpr int kCannotSetUp = 77;

/// A run of tolvek-sim with no /proc, and what it gives.
struct NoProcCase {
  const char* name;
  std::vector<std::string> args;  ///< after the program's name; "PLUGIN" and "SCRIPT" stand in
  bool fromDescriptor;            ///< started from an open descriptor of its file (fexecve)
  int status;
  const char* out;  ///< what standard output starts with
  const char* has;  ///< what it holds further on, or null
  const char* err;  ///< standard error, whole
  friend void PrintTo(const NoProcCase& c, std::ostream* os) { *os << c.name; }
};

class WithoutProc : public SimulatorTest, public ::testing::WithParamInterface<NoProcCase> {};

TEST_P(WithoutProc, TheProgramFindsItselfOrSaysItCannot) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizers read /proc as a program starts and ends: their builds need it";
#endif
  const NoProcCase& c = GetParam();
  const std::filesystem::path program = support::simulatorProgram();
  write("s.txt", "sim_tick 3\n");
  std::vector<std::string> args;
  for (const std::string& arg : c.args) {
    if (arg == "PLUGIN") {
      args.push_back((testhost::executableDirectory() / "tolvekPlugin.so").string());
    } else {
      args.push_back(arg == "SCRIPT" ? path("s.txt") : arg);
    }
  }
  // A process of its own takes a mount namespace with an empty /proc, and starts the program
  // there.
  const int status = support::runForked([&] {
    if (unshare(CLONE_NEWNS) != 0 ||
        mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", "/proc", "tmpfs", 0, "size=16k") != 0) {
      return kCannotSetUp;
    }
    if (!c.fromDescriptor) {
      support::ChildProcess run(program, args, folder / "out.txt", folder / "err.txt");
      return run.wait();
    }
    const int file = ::open(program.c_str(), O_RDONLY);
    const pid_t started = fork();
    if (started == 0) {
      const int out = ::open((folder / "out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int err = ::open((folder / "err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (file < 0 || out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(126);
      std::vector<std::string> words{program.string()};
      words.insert(words.end(), args.begin(), args.end());
      std::vector<char*> argv;
      for (std::string& word : words) argv.push_back(word.data());
      argv.push_back(nullptr);
      fexecve(file, argv.data(), environ);
      _exit(127);
    }
    int ended = 0;
    while (waitpid(started, &ended, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(ended) ? WEXITSTATUS(ended) : 128 + WTERMSIG(ended);
  });
  if (status == kCannotSetUp) GTEST_SKIP() << "no mount namespace with a /proc of its own here";
  EXPECT_EQ(status, c.status) << read("err.txt");
  EXPECT_TRUE(read("out.txt").starts_with(c.out)) << read("out.txt");
  if (c.has != nullptr) {
    EXPECT_NE(read("out.txt").find(c.has), std::string::npos) << read("out.txt");
  }
  EXPECT_EQ(read("err.txt"), c.err);
}

constexpr const char* kUnknownPlace =
    "tolvek-sim: cannot look for the plug-in beside tolvek-sim: the system does not say where "
    "tolvek-sim is (no /proc); --plugin PATH names it\n";

INSTANTIATE_TEST_SUITE_P(
    Runs, WithoutProc,
    ::testing::Values(
        // The plug-in beside the program is found.
        NoProcCase{
            "Version", {"--version"}, false, 0, "tolvek-sim ", "\nplug-in: Tolvek plugin ", ""},
        NoProcCase{"Help", {"--help"}, false, 0, "usage: tolvek-sim ", nullptr, ""},
        NoProcCase{
            "ASession", {"--no-timing", "SCRIPT"}, false, 0, "summary: 3 ticks", nullptr, ""},
        NoProcCase{"ASessionWithPlugin",
                   {"--plugin", "PLUGIN", "--no-timing", "SCRIPT"},
                   false,
                   0,
                   "summary: 3 ticks",
                   nullptr,
                   ""},
        // Started from a descriptor, its name is "/dev/fd/N", which names nothing here.
        NoProcCase{"VersionFromADescriptor", {"--version"}, true, 2, "", nullptr, kUnknownPlace},
        NoProcCase{"HelpFromADescriptor", {"--help"}, true, 0, "usage: tolvek-sim ", nullptr, ""},
        NoProcCase{"ASessionWithPluginFromADescriptor",
                   {"--plugin", "PLUGIN", "--no-timing", "SCRIPT"},
                   true,
                   0,
                   "summary: 3 ticks",
                   nullptr,
                   ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tolvek::test
