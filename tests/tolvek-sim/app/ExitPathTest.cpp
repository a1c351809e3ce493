// Every way a session ends keeps what it made: the settings file written, the trace whole.
#include <gtest/gtest.h>

#include <csignal>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "SimulatorFixture.h"
#include "tolvek-sim/app/App.h"
#include "tolvek-sim/platform/StopSignals.h"

namespace tolvek::test {
namespace {

/// Serves a text line by line, and asks for a stop by `signal` as line `stopAt` (counted
/// from 1) is read, as if it came while that line began to run.
class StoppingInput final : public std::streambuf {
 public:
  // The text is split once, here; a `signal` of 0 serves the lines with no stop at all.
  StoppingInput(std::string text, int stopAt, int signal)
      : lines_(split(std::move(text))), stopAt_(stopAt), signal_(signal) {}

 protected:
  // The stream calls this when it has used up the line it holds, so the moment between two lines
  // can be caught here.
  int_type underflow() override {
    if (next_ == lines_.size()) return traits_type::eof();
    if (signal_ != 0 && static_cast<int>(next_) + 1 == stopAt_) tolvek_sim::requestStop(signal_);
    std::string& line = lines_[next_++];
    // The stream reads straight from the stored string, which stays in place because `lines_` is
    // not changed after construction.
    setg(line.data(), line.data(), line.data() + line.size());
    // There is a first character even for an empty line, since split() ends each one with a
    // newline.
    return traits_type::to_int_type(line[0]);
  }

 private:
  static std::vector<std::string> split(std::string text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // getline drops the newline, so it is put back; a last line without one gains it too.
    for (std::string line; std::getline(in, line);) lines.push_back(line + '\n');
    return lines;
  }

  std::vector<std::string> lines_;
  std::size_t next_ = 0;
  int stopAt_;
  int signal_;
};

struct EndCase {
  const char* name;
  bool typed;
  int signal;  ///< asked for as line 2 is read; 0 for none
  std::string script;
  int status;
  std::vector<std::string> lines;  ///< lines the log holds
  /// The log is the terminal typed at, so that a prompt is in sight there.
  bool outIsTerminal = true;
  friend void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }
};

// SimulatorTest is already a test fixture, so only the parameter interface is added: TestWithParam
// would bring in a second ::testing::Test.
class SessionEnd : public SimulatorTest, public ::testing::WithParamInterface<EndCase> {
 protected:
  // requestStop() names no session, so a stop could outlast the run it was meant for; it is
  // forgotten here before the next case begins.
  ~SessionEnd() override { tolvek_sim::forgetStops(); }
};

TEST_P(SessionEnd, SavesTheSettingsAndClosesTheTrace) {
  const EndCase& c = GetParam();
  StoppingInput input(c.script, 2, c.signal);
  std::istream in(&input);
  std::ostringstream out, err;
  tolvek_sim::AppConsole console = testConsole(in, out, err, c.typed);
  console.outIsTerminal = c.outIsTerminal;
  // The script "-" is standard input, here the StoppingInput, which is why the log calls it
  // <stdin>.
  const int status = tolvek_sim::runApp(
      {"--no-timing", "--settings", path("s.cfg"), "--trace", path("t.jsonl"), "-"}, console);
  EXPECT_EQ(status, c.status) << out.str();
  for (const std::string& line : c.lines) {
    // The added newline makes the match reach the end of a log line; its start is left open unless
    // the expected text begins with a newline of its own.
    EXPECT_NE(out.str().find(line + "\n"), std::string::npos) << line << " in\n" << out.str();
  }
  EXPECT_NE(read("s.cfg").find("tolvek_x_size \"1234\"\n"), std::string::npos) << read("s.cfg");
  // The last record must be the unload, complete with its newline, so a trace cut off in the
  // middle of a record fails.
  EXPECT_TRUE(read("t.jsonl").ends_with("\"event\":\"unload\"}\n"));
}

const std::string kScript = "tolvek_x_size 1234\nsim_tick 1000\nsim_tick 5\n";
// For sessions that end before a tick has run and count no error; a script cut short by a signal
// counts 1 error and spells out its own summary.
const std::string kNoTicks = "summary: 0 ticks (0.00 s), 0 frames, 0 bounces, 0 errors";

// A stopped script ends with status 1 and an error, as its remaining lines were meant to run. A
// typed session ends in order with 0: SIGTERM ends it, while Ctrl-C stops just the running command
// as long as a prompt is in sight.
INSTANTIATE_TEST_SUITE_P(
    Ends, SessionEnd,
    ::testing::Values(
        EndCase{"EndOfInput",
                false,
                0,
                kScript,
                0,
                {"summary: 1005 ticks (8.38 s), 1005 frames, 0 bounces, 0 errors"}},
        EndCase{"Exit", false, 0, "tolvek_x_size 1234\nexit\nsim_tick 5\n", 0, {kNoTicks}},
        EndCase{
            "QuitWhileTyping", true, 0, "tolvek_x_size 1234\nquit\nsim_tick 5\n", 0, {kNoTicks}},
        EndCase{"CtrlCEndsAScript",
                false,
                SIGINT,
                kScript,
                1,
                {"sim_tick: stopped by Ctrl-C after 0 of 1000 ticks (0.00 s)",
                 "<stdin>:2: error: stopped by Ctrl-C; the rest of the lines are not run",
                 "summary: 0 ticks (0.00 s), 0 frames, 0 bounces, 1 error"}},
        EndCase{"CtrlCStopsATypedCommandOnly",
                true,
                SIGINT,
                kScript,
                0,
                {"sim_tick: stopped by Ctrl-C after 0 of 1000 ticks (0.00 s)",
                 "summary: 5 ticks (0.04 s), 5 frames, 0 bounces, 0 errors"}},
        // With no prompt in sight (tolvek-sim > file) there is nothing to come back to.
        EndCase{"CtrlCEndsATypedSessionWithNoPromptInOrder",
                true,
                SIGINT,
                kScript,
                0,
                {"sim_tick: stopped by Ctrl-C after 0 of 1000 ticks (0.00 s)\nstopped by Ctrl-C",
                 "summary: 0 ticks (0.00 s), 0 frames, 0 bounces, 0 errors"},
                false},
        EndCase{"SigtermEndsAScript",
                false,
                SIGTERM,
                kScript,
                1,
                {"<stdin>:2: error: stopped by SIGTERM; the rest of the lines are not run",
                 "summary: 0 ticks (0.00 s), 0 frames, 0 bounces, 1 error"}},
#if !defined(_WIN32)  // Windows has no SIGHUP
        EndCase{"SighupEndsAScript",
                false,
                SIGHUP,
                kScript,
                1,
                {"<stdin>:2: error: stopped by SIGHUP; the rest of the lines are not run",
                 "summary: 0 ticks (0.00 s), 0 frames, 0 bounces, 1 error"}},
#endif
        EndCase{"SigtermEndsATypedSessionInOrder",
                true,
                SIGTERM,
                kScript,
                0,
                {"\nstopped by SIGTERM", kNoTicks}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tolvek::test
