// A run's outputs: clashes refused before anything runs, a failed write ending the run, saying why.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "SimulatorFixture.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/ReadOnlyDescriptor.h"
#include "tolvek-sim/platform/OutputFile.h"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#else
#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tolvek::test {
namespace {

/// Files a run is given that cannot be used as given, and what the refusal says.
struct RefusalCase {
  const char* name;
  std::vector<std::string> args;  ///< "@" stands for the test's folder
  std::string refusal;            ///< what standard error must hold, "@" again the folder
  friend void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }
};

/// A run in the test's folder, whose paths name it "@".
class InTheFolder : public SimulatorTest {
 protected:
  // Works on its own copy of the text. The search starts again at the front after each
  // replacement, so it relies on the folder's path holding no '@' itself. With folder /tmp/a,
  // "sim_svg @/p.svg" becomes "sim_svg /tmp/a/p.svg".
  std::string inFolder(std::string text) const {
    for (std::size_t at; (at = text.find('@')) != std::string::npos;) {
      text.replace(at, 1, folder.string());
    }
    return text;
  }
};

class Refusals : public InTheFolder, public ::testing::WithParamInterface<RefusalCase> {};

// The cases share this body, so it lays out the files, folders and links that one case or another
// names, then runs the simulator once with the case's arguments. A refusal shows as exit status 2,
// the expected line on standard error, an empty standard output and inputs that still hold what
// they held.
TEST_P(Refusals, AreMadeBeforeAnythingRuns) {
  write("s.txt", inFolder("sim_tick\nsim_svg @/p.svg\nsim_svg @/q.svg\n"));
  // Here the folder "no" is missing on purpose and must stay so, since several cases count on it.
  write("lost.txt", inFolder("sim_tick\nsim_svg @/no/p.svg\n"));
  // A line may write again what an earlier line wrote, but not the run's own files.
  write("twice.txt", inFolder("sim_svg @/p.svg\nsim_svg @/./p.svg\nsim_svg @/cfg.txt\n"));
  // Serves both as a settings file and as a script, so one case can name it twice and have it
  // clash with itself.
  write("cfg.txt", "tolvek_x_size 1500\n");
  // The trace it names does not exist yet, so this clash has to be found from the paths and not
  // from a file on disk.
  write("src.txt", inFolder("source @/t.jsonl\n"));
  std::filesystem::create_directory(folder / "dir");
#if !defined(_WIN32)
  // A link whose target is never made. Writing through it would create "notyet", so the trace
  // "@/d" and the table "@/notyet" would end up in one file.
  std::filesystem::create_symlink("notyet", folder / "d");
  std::filesystem::create_symlink("s.txt", folder / "l.txt");
  // The link itself stands in a folder that exists, while its target's folder does not. The
  // refusal therefore has to name "@/no", where the settings would really land.
  std::filesystem::create_symlink("no/s.cfg", folder / "nowhere.cfg");
  // Nothing opens the other end of this FIFO, so a run that opened it and waited for a partner
  // would hang the test and not fail it.
  ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
#endif
  // Taken before the run, to compare afterwards: in several cases the script is also named as an
  // output and must not have been cut or written over.
  const std::string script = read("s.txt");
  std::vector<std::string> args;
  for (const std::string& arg : GetParam().args) args.push_back(inFolder(arg));
  const SimRun run = runSim(args);
  EXPECT_EQ(run.status, 2) << run.out << run.err;
  // The newline at the end makes the refusal match through to the end of its line, so a message
  // with more words after the expected ones fails too.
  EXPECT_NE(run.err.find("tolvek-sim: " + inFolder(GetParam().refusal) + "\n"), std::string::npos)
      << run.err;
  EXPECT_EQ(run.out, "") << "nothing ran";
  EXPECT_EQ(read("s.txt"), script);
  EXPECT_EQ(read("cfg.txt"), "tolvek_x_size 1500\n");
  EXPECT_FALSE(std::filesystem::exists(folder / "p.svg"));
  // The check follows links, so it asks about the target: had the run opened "@/d" for writing,
  // "notyet" would now be there.
  EXPECT_FALSE(std::filesystem::exists(folder / "notyet"));
}

/// Ends the refusal of two names for one file.
std::string clash(const std::string& files) {
  return files + " are one file; each output needs a file of its own";
}

#if defined(_WIN32)
constexpr const char* kDevice = "NUL";
#else
// Reading this device never comes to an end, so the refusal of it as a settings file has to come
// before an attempt to read it whole.
constexpr const char* kDevice = "/dev/zero";
#endif

// Names such as "@/./x" and "@/dir/../x" are other spellings of "@/x" and must clash with it,
// while the message keeps the spelling given. The order in the message is not that of the command
// line: in PlotsAndTrace the plots are given first and the trace is told first. The "-" stands
// where a case needs no script file. DemoPictureAndTrace gives no picture name, so it also pins
// the name that the demo's picture takes by itself.
INSTANTIATE_TEST_SUITE_P(
    Runs, Refusals,
    ::testing::Values(
        RefusalCase{"TraceAndPicture",
                    {"--trace", "@/x", "--svg", "@/x", "@/s.txt"},
                    clash("the trace \"@/x\" and the picture \"@/x\"")},
        RefusalCase{"TableAndReplayPage",
                    {"--csv", "@/x", "--replay", "@/./x", "@/s.txt"},
                    clash("the table \"@/x\" and the replay page \"@/./x\"")},
        RefusalCase{"PlotsAndTrace",
                    {"--plot", "@/x", "--trace", "@/dir/../x", "@/s.txt"},
                    clash("the trace \"@/dir/../x\" and the plots \"@/x\"")},
        RefusalCase{"TraceOverTheScript",
                    {"--trace", "@/s.txt", "@/s.txt"},
                    clash("the script \"@/s.txt\" and the trace \"@/s.txt\"")},
        RefusalCase{"SettingsOverTheScript",
                    {"--settings", "@/cfg.txt", "@/cfg.txt"},
                    clash("the script \"@/cfg.txt\" and the settings file \"@/cfg.txt\"")},
        RefusalCase{"PictureOverTheSettings",
                    {"--svg", "@/cfg.txt", "--settings", "@/cfg.txt", "-"},
                    clash("the picture \"@/cfg.txt\" and the settings file \"@/cfg.txt\"")},
        RefusalCase{"SimSvgOverTheTrace",
                    {"--trace", "@/q.svg", "@/s.txt"},
                    clash("the trace \"@/q.svg\" and the picture of line 3 \"@/q.svg\"")},
        RefusalCase{"SourceOfTheTrace",
                    {"--trace", "@/t.jsonl", "@/src.txt"},
                    clash("the trace \"@/t.jsonl\" and the script of line 1 \"@/t.jsonl\"")},
        RefusalCase{
            "SimSvgOverTheSettings",
            {"--settings", "@/cfg.txt", "@/twice.txt"},
            clash("the settings file \"@/cfg.txt\" and the picture of line 3 \"@/cfg.txt\"")},
        RefusalCase{"TraceOverThePlugin",
                    {"--plugin", "@/s.txt", "--trace", "@/s.txt", "-"},
                    clash("the plug-in \"@/s.txt\" and the trace \"@/s.txt\"")},
        RefusalCase{"DemoPictureAndTrace",
                    {"--demo", "--trace", "tolvek-sim.svg"},
                    clash("the trace \"tolvek-sim.svg\" and the picture \"tolvek-sim.svg\"")},
        RefusalCase{"TraceInAMissingFolder",
                    {"--trace", "@/no/t.jsonl", "-"},
                    "the trace \"@/no/t.jsonl\" cannot be written: there is no folder \"@/no\""},
        RefusalCase{"TableInAMissingFolder",
                    {"--csv", "@/no/w.csv", "-"},
                    "the table \"@/no/w.csv\" cannot be written: there is no folder \"@/no\""},
        RefusalCase{"PictureInAMissingFolder",
                    {"--svg", "@/no/p.svg", "-"},
                    "the picture \"@/no/p.svg\" cannot be written: there is no folder \"@/no\""},
        RefusalCase{"ReplayPageInAMissingFolder",
                    {"--replay", "@/no/r.html", "-"},
                    "the replay page \"@/no/r.html\" cannot be written: there is no folder "
                    "\"@/no\""},
        RefusalCase{"PlotsInAMissingFolder",
                    {"--plot", "@/no/p.svg", "-"},
                    "the plots \"@/no/p.svg\" cannot be written: there is no folder \"@/no\""},
        RefusalCase{"SettingsInAMissingFolder",
                    {"--settings", "@/no/s.cfg", "-"},
                    "the settings file \"@/no/s.cfg\" cannot be written: there is no folder "
                    "\"@/no\""},
        RefusalCase{"LineOutputInAMissingFolder",
                    {"@/lost.txt"},
                    "the picture of line 2 \"@/no/p.svg\" cannot be written: there is no folder "
                    "\"@/no\""},
        RefusalCase{"PictureUnderAFile",
                    {"--svg", "@/cfg.txt/p.svg", "-"},
                    "the picture \"@/cfg.txt/p.svg\" cannot be written: \"@/cfg.txt\" is no "
                    "folder"},
        RefusalCase{"ReplayPageThatIsAFolder",
                    {"--replay", "@/dir", "-"},
                    "the replay page \"@/dir\" is a folder"},
        RefusalCase{"SettingsThatIsAFolder",
                    {"--settings", "@/dir", "-"},
                    "the settings file \"@/dir\" is a folder"},
        RefusalCase{"SettingsThatIsADevice",
                    {"--settings", kDevice, "-"},
                    "the settings file \"" + std::string(kDevice) + "\" is a device, not a file"}
#if !defined(_WIN32)
        ,
        RefusalCase{"SettingsThatIsAFifo",
                    {"--settings", "@/fifo", "-"},
                    "the settings file \"@/fifo\" is a FIFO, not a file"},
        RefusalCase{"DanglingLinkAndItsTarget",
                    {"--trace", "@/d", "--csv", "@/notyet", "@/s.txt"},
                    clash("the trace \"@/d\" and the table \"@/notyet\"")},
        RefusalCase{"LinkToTheScript",
                    {"--trace", "@/l.txt", "@/s.txt"},
                    clash("the script \"@/s.txt\" and the trace \"@/l.txt\"")},
        RefusalCase{"SettingsLinkIntoAMissingFolder",
                    {"--settings", "@/nowhere.cfg", "-"},
                    "the settings file \"@/nowhere.cfg\" cannot be written: there is no folder "
                    "\"@/no\""}
#endif
        ),
    [](const auto& info) { return std::string(info.param.name); });

using OutputTest = SimulatorTest;

// Two hard links share no part of their names that would tell they are one file, and neither is a
// link to follow. The clash can be found only by asking the file system whether both are the same
// file.
TEST_F(OutputTest, OneFileUnderTwoNamesClashesToo) {
  write("s.txt", "sim_tick\n");
  std::error_code status;
  std::filesystem::create_hard_link(folder / "s.txt", folder / "hard.txt", status);
  if (status) GTEST_SKIP() << "no hard links here: " << status.message();
  const SimRun run = runSim({"--trace", path("hard.txt"), path("s.txt")});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("the script \"" + path("s.txt") + "\" and the trace \"" +
                         path("hard.txt") + "\" are one file"),
            std::string::npos)
      << run.err;
  // Opening the trace for writing under its other name would have emptied the script.
  EXPECT_EQ(read("s.txt"), "sim_tick\n");
}

// One device is named for the trace, for the final picture and for a line's picture at once. With
// a regular file this would be a clash; a device holds nothing that one output could spoil for
// another.
TEST_F(OutputTest, DevicesTakeEveryOutput) {
#if defined(_WIN32)
  const std::string device = "NUL";
#else
  const std::string device = "/dev/null";
#endif
  const SimRun run = runScript("sim_svg " + device + "\n", {"--trace", device, "--svg", device});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
}

TEST_F(OutputTest, APictureOverAnotherOutputIsRefusedAndOverAnEarlierPictureReplacesIt) {
  const SimRun run = runScript("sim_svg " + path("t.jsonl") + "\nsim_svg " + path("p.svg") +
                                   "\nsim_svg " + path("p.svg") + "\nsim_tick\n",
                               {"--trace", path("t.jsonl")});
  // Status 1 tells of a line that failed in a run that went on to its end. The tests around it
  // expect 2 for a run refused before it starts and 3 for an output that could not be written.
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find("<stdin>:1: error: sim_svg: the trace \"" + path("t.jsonl") +
                         "\" and the picture of line 1 \"" + path("t.jsonl") + "\" are one file"),
            std::string::npos)
      << run.out;
  EXPECT_EQ(run.out.find("<stdin>:3: error"), std::string::npos) << run.out;
  // The same message twice in a row shows that both lines wrote the picture, and that nothing was
  // logged between them.
  const std::string told = "picture: " + path("p.svg") + "\n";
  EXPECT_NE(run.out.find(told + told), std::string::npos) << run.out;
  // The trace still holds its events, so the refused picture did not replace it.
  EXPECT_NE(read("t.jsonl").find("\"event\":\"unload\""), std::string::npos);
  // A script file's lines are looked at before it runs: its pictures may share a file too.
  write("twice.txt", "sim_svg " + path("p.svg") + "\nsim_svg " + path("./p.svg") + "\n");
  const SimRun twice = runSim({path("twice.txt")});
  EXPECT_EQ(twice.status, 0) << twice.err;
  // The log repeats the path as the line spelled it, "./" included, even though it is the same
  // file as before.
  EXPECT_NE(twice.out.find(told + "picture: " + path("./p.svg") + "\n"), std::string::npos)
      << twice.out;
}

TEST_F(OutputTest, ALogThatCannotBeWrittenEndsTheRunWithTheReason) {
  // A descriptor open for reading only: every write to it fails.
  write("log.txt", "");
  // Declared outside the block below, so that the log writing to this descriptor is destroyed
  // before the descriptor goes.
  const support::ReadOnlyDescriptor descriptor(path("log.txt"));
  ASSERT_GE(descriptor.get(), 0);
  {
    tolvek_sim::OutputFile log(descriptor.get(), "the log to standard output");
    std::istringstream in("sim_tick\nsim_print\nsim_svg " + path("p.svg") + "\n");
    std::ostringstream err;
    const int status = tolvek_sim::runApp({"--no-timing", "-"}, testConsole(in, log.stream(), err));
    EXPECT_EQ(status, 3);
    // The match stops at the colon, so the test does not depend on how the platform words the
    // reason.
    EXPECT_NE(err.str().find("tolvek-sim: cannot write the log to standard output: "),
              std::string::npos)
        << err.str();
    EXPECT_FALSE(std::filesystem::exists(folder / "p.svg")) << "the run went on";
  }
}

// The missing folder is not refused beforehand, because the line comes from standard input and is
// met only when it runs. The failure then ends the run: the summary counts 0 ticks, since the
// sim_tick after it never ran, and the picture due at the end is not written either.
TEST_F(OutputTest, APictureThatCannotBeWrittenEndsTheRunWithTheReason) {
  const SimRun run =
      runScript("sim_svg " + path("no/folder/p.svg") + "\nsim_tick\n", {"--svg", path("end.svg")});
  EXPECT_EQ(run.status, 3);
  EXPECT_NE(run.err.find("tolvek-sim: cannot write the picture \"" + path("no/folder/p.svg") +
                         "\": No such file or directory"),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.out.find("summary: 0 ticks"), std::string::npos) << run.out;
  EXPECT_FALSE(std::filesystem::exists(folder / "end.svg"));
}

// Runs the real program as a child, so that its standard output and error are true files that have
// to be flushed before it exits. The empty file carries the platform's plug-in file name, while
// the command line and the message use the bare "empty".
TEST_F(OutputTest, TheLogOfARunThatEndsEarlyIsWrittenOut) {
  write("ok.txt", "sim_tick\n");
  write(testhost::pluginFileName("empty"), "");
  support::ChildProcess run(support::simulatorProgram(),
                            {"--plugin", path("empty"), path("ok.txt")}, folder / "out.txt",
                            folder / "err.txt");
  EXPECT_EQ(run.wait(), 2);
  // It ends before it starts: its reason goes where the command line's would.
  EXPECT_NE(read("err.txt").find("tolvek-sim: cannot load the plug-in \"" + path("empty") +
                                 "\": the file is empty"),
            std::string::npos)
      << read("out.txt") << read("err.txt");
}

#if !defined(_WIN32)

// Every write to /dev/full fails as on a disk with no room left. The first round sends the trace
// there and the picture to a good file; the second has no trace and sends the picture there. The
// message must name the output that failed in that round.
TEST_F(OutputTest, AFullDiskEndsTheRunWithTheReason) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  for (const std::vector<std::string>& options :
       {std::vector<std::string>{"--trace", "/dev/full"}, std::vector<std::string>{}}) {
    const std::string picture = options.empty() ? "/dev/full" : path("p.svg");
    const SimRun run = runScript("tolvek_place\nsim_tick 200\nsim_svg " + picture + "\n", options);
    EXPECT_EQ(run.status, 3);
    const std::string what = options.empty() ? "the picture" : "the trace";
    EXPECT_NE(run.err.find("cannot write " + what + " \"/dev/full\": No space left on device"),
              std::string::npos)
        << run.err;
  }
}

TEST_F(OutputTest, ALogLostOnAFullOrClosedStandardOutputFailsTheRun) {
  write("ok.txt", "sim_tick\n");
  if (std::filesystem::exists("/dev/full")) {
    support::ChildProcess full(support::simulatorProgram(), {"--no-timing", path("ok.txt")},
                               std::filesystem::path("/dev/full"), folder / "err.txt");
    EXPECT_EQ(full.wait(), 3);
    // Compared whole, so that the reason is told once and nothing else is said with it.
    EXPECT_EQ(read("err.txt"),
              "tolvek-sim: cannot write the log to standard output: No space left on device\n");
  }
  // With standard output closed, nothing may land on its descriptor: not the trace either.
  support::ChildProcess closed(support::simulatorProgram(),
                               {"--no-timing", "--trace", path("t.jsonl"), path("ok.txt")},
                               std::nullopt, folder / "err.txt");
  // With descriptor 1 free, the next file opened would be given that number, as the system hands
  // out the lowest one free. The log would then run into the trace and the run would seem to
  // succeed. "Bad file descriptor" shows that the number was not taken over in that way.
  EXPECT_EQ(closed.wait(), 3);
  EXPECT_EQ(read("err.txt"),
            "tolvek-sim: cannot write the log to standard output: Bad file descriptor\n");
}

/// How a folder is made one the run may not write: as root, whom the folder's bits do not
/// bind, by a read-only mount or by running as nobody; otherwise by its bits.
enum class Unwritable {
  ReadOnlyMount,  ///< as root: the folder bound read-only in a mount namespace of the run's own
  AsNobody,       ///< as root: the run is nobody's, the folder root's
  ItsBits,        ///< as another user: the folder is 0555
};

/// An output the run is given in a folder it may not write.
struct UnwritableCase {
  const char* name;
  std::vector<std::string> args;  ///< "@" stands for the test's folder; "@/ro" is the folder
  std::string refused;  ///< what is refused, "@" again the folder; empty when the run may go on
  /// Refused on a read-only mount only: a file of the run's user, written where it stands.
  bool onlyOnAReadOnlyMount = false;
};

// Each parameter pairs an output with a way of making its folder unwritable, so the same
// expectations are checked against different errors of the system.
class UnwritableFolder
    : public InTheFolder,
      public ::testing::WithParamInterface<std::tuple<UnwritableCase, Unwritable>> {
 protected:
  /// The exit status of a forked run that could not set itself up, and skips.
  static constexpr int kCannotSetUp = 77;
};

// Prepares the folder while it can still be written, runs the simulator in a forked process that
// gives up its rights first, then checks from the parent what was told and what the folder holds.
TEST_P(UnwritableFolder, IsRefusedBeforeAnythingRunsWithTheReason) {
  const auto& [c, how] = GetParam();
  const bool root = geteuid() == 0;
  // Skips when both sides agree. As root, ItsBits gives true == true and is skipped; as another
  // user, AsNobody gives false == false and is skipped. Root with AsNobody gives true == false and
  // runs.
  if (root == (how == Unwritable::ItsBits)) {
    GTEST_SKIP() << (root ? "root writes a folder whatever its bits"
                          : "a mount namespace or another user needs root");
  }
  constexpr uid_t kNobody = 65534;
  const std::filesystem::path ro = folder / "ro";
  std::filesystem::create_directory(ro);
  write("s.txt", inFolder("sim_tick\nsim_replay @/ro/line.html\n"));
  // Made before the folder is closed to writing. It lets one case write over a file that is
  // already there, and shows the others that nothing in the folder was touched.
  write("ro/mine.svg", "old");
  if (how == Unwritable::AsNobody) {
    // Given to nobody so that the run may write this file although it may not create one beside
    // it.
    ASSERT_EQ(chown(path("ro/mine.svg").c_str(), kNobody, kNobody), 0);
  }
  ASSERT_EQ(chmod(ro.c_str(), how == Unwritable::ItsBits ? 0555 : 0755), 0);
  std::vector<std::string> args{"--no-timing"};
  for (const std::string& arg : c.args) args.push_back(inFolder(arg));
  // What the run told lands in a file opened before the run may become nobody.
  const int told = ::open(path("err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_GE(told, 0);
  // Forked because neither the mount namespace nor the change of user could be undone in the
  // test's own process, where they would affect the tests after it.
  const int status = support::runForked([&] {
    // The order counts. The namespace is split off first, then its mounts are made private so that
    // nothing below reaches the rest of the system. The folder is bound onto itself to become a
    // mount of its own, and only the remount makes it read-only, since a first bind ignores that
    // flag.
    if (how == Unwritable::ReadOnlyMount &&
        (unshare(CLONE_NEWNS) != 0 ||
         mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
         mount(ro.c_str(), ro.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
         mount("none", ro.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0)) {
      return kCannotSetUp;
    }
    // Groups go first, then the group id, then the user id: once the user is no longer root, the
    // process may not change its groups any more.
    if (how == Unwritable::AsNobody &&
        (setgroups(0, nullptr) != 0 || setresgid(kNobody, kNobody, kNobody) != 0 ||
         setresuid(kNobody, kNobody, kNobody) != 0)) {
      return kCannotSetUp;
    }
    std::istringstream in;
    std::ostringstream out, err;
    const int ran = tolvek_sim::runApp(args, {in, out, err, false, false, {}, {}});
    const std::string text = out.str() + "\n--\n" + err.str();
    // The run's own status is passed on only when its whole output reached the file. A failed or
    // short write gives 99, which matches none of the statuses checked below.
    return ::write(told, text.data(), text.size()) == static_cast<ssize_t>(text.size()) ? ran : 99;
  });
  ::close(told);
  // In a 0555 folder an ordinary user can delete nothing, so the bits are put back before the skip
  // and the return below, or the folder could not be cleared away.
  ASSERT_EQ(chmod(ro.c_str(), 0755), 0);
  if (status == kCannotSetUp) GTEST_SKIP() << "no read-only mount or user nobody here";
  const std::string log = read("err.txt");
  // Writing over a file where it stands needs rights to the file and not to its folder, so here
  // the run succeeds and "mine.svg" changes. On a read-only mount the file itself cannot be
  // written, and the case goes on to the checks below.
  if (c.onlyOnAReadOnlyMount && how != Unwritable::ReadOnlyMount) {
    EXPECT_EQ(status, 0) << log;
    return;
  }
  const std::string reason =
      how == Unwritable::ReadOnlyMount ? "Read-only file system" : "Permission denied";
  EXPECT_EQ(status, 2) << log;
  // The child wrote its standard output, a separator, then its standard error. A text that begins
  // with the separator therefore means an empty standard output.
  EXPECT_TRUE(log.starts_with("\n--\n")) << "something ran:\n" << log;
  EXPECT_NE(log.find("tolvek-sim: cannot write " + inFolder(c.refused) + ": " + reason + "\n"),
            std::string::npos)
      << log;
  // Finding out whether the folder can be written must leave nothing behind in it, such as an
  // empty output or a trial file.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(ro)) {
    names.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(names, std::vector<std::string>{"mine.svg"});
  EXPECT_EQ(read("ro/mine.svg"), "old");
}

// Seven outputs in three ways make 21 cases. Root runs 14 of them and skips the 7 of ItsBits;
// another user runs just those 7.
INSTANTIATE_TEST_SUITE_P(
    Runs, UnwritableFolder,
    ::testing::Combine(
        ::testing::Values(
            UnwritableCase{
                "Trace", {"--trace", "@/ro/t.jsonl", "@/s.txt"}, "the trace \"@/ro/t.jsonl\""},
            UnwritableCase{"Table", {"--csv", "@/ro/w.csv", "@/s.txt"}, "the table \"@/ro/w.csv\""},
            UnwritableCase{
                "Picture", {"--svg", "@/ro/p.svg", "@/s.txt"}, "the picture \"@/ro/p.svg\""},
            UnwritableCase{"ReplayPage",
                           {"--replay", "@/ro/r.html", "@/s.txt"},
                           "the replay page \"@/ro/r.html\""},
            UnwritableCase{
                "Plots", {"--plot", "@/ro/p.svg", "@/s.txt"}, "the plots \"@/ro/p.svg\""},
            UnwritableCase{
                "ALinesReplayPage", {"@/s.txt"}, "the replay page of line 2 \"@/ro/line.html\""},
            UnwritableCase{"AFileOfItsOwnThere",
                           {"--svg", "@/ro/mine.svg", "-"},
                           "the picture \"@/ro/mine.svg\"",
                           true}),
        ::testing::Values(Unwritable::ReadOnlyMount, Unwritable::AsNobody, Unwritable::ItsBits)),
    [](const auto& info) {
      // Joins both halves into one name, as in "TraceOnAReadOnlyMount" or "PlotsByItsBits",
      // because test names within a suite must differ.
      const Unwritable how = std::get<1>(info.param);
      return std::string(std::get<0>(info.param).name) +
             (how == Unwritable::ReadOnlyMount ? "OnAReadOnlyMount"
              : how == Unwritable::AsNobody    ? "AsNobody"
                                               : "ByItsBits");
    });

TEST_F(OutputTest, APipeNamedThroughProcIsWrittenAsItIs) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  // This name leads to an open pipe and not to a file in a folder. It can be written only by
  // opening it as it is: there is no folder to put a new file in and nothing to rename over.
  const std::string named = "/proc/self/fd/" + std::to_string(ends[1]);
  if (!std::filesystem::exists(named)) GTEST_SKIP() << "no /proc here";
  // Runs in this process, so "self" in the path means the process that holds the pipe. Nothing
  // reads until the run is over, so the picture has to fit in the pipe's buffer.
  const SimRun run = runScript("sim_tick\n", {"--svg", named});
  ::close(ends[1]);
  std::string written;
  char buffer[4096];
  // The loop ends when read returns 0, which happens only once no writing end is open; that is why
  // this process closes its own before reading.
  for (ssize_t got; (got = ::read(ends[0], buffer, sizeof buffer)) > 0;)
    written.append(buffer, got);
  ::close(ends[0]);
  EXPECT_EQ(run.status, 0) << run.err;
  // Checking both the beginning and the closing tag shows that the picture came through whole.
  EXPECT_TRUE(written.starts_with("<?xml")) << written.substr(0, 80);
  EXPECT_NE(written.find("</svg>"), std::string::npos);
}

TEST_F(OutputTest, ARunKilledWhileTracingLeavesOnlyItsTrace) {
  // So many ticks that the run is still busy when the kill comes.
  write("long.txt", "tolvek_place\nsim_ball 0 0 2000 0 0 0\nsim_tick 100000000\n");
  support::ChildProcess run(support::simulatorProgram(),
                            {"--trace", path("t.jsonl"), path("long.txt")}, folder / "out.txt",
                            folder / "err.txt");
  // Until the trace holds the ticks, then a kill that no handler can catch.
  std::error_code status;
  // True once the trace holds at least 1 << 20 bytes, which is 1048576. While the file does not
  // exist yet, its size gives an error and the answer is false.
  const auto traced = [&] {
    const std::uintmax_t size = std::filesystem::file_size(folder / "t.jsonl", status);
    return !status && size >= (1 << 20);
  };
  // Looks up to 1000 times, 10 ms apart, so for about 10 seconds at least before it gives up and
  // kills the run anyway.
  for (int wait = 0; wait < 1000 && !traced(); ++wait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  run.kill();
  // A death by signal is reported as 128 plus its number, as shells do: SIGKILL is 9, which gives
  // 137. Another status would mean that the run ended before the kill.
  EXPECT_EQ(run.wait(), 128 + 9);
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  // A folder is listed in no set order, so the names are sorted before they are compared. A
  // temporary file left by the killed run would show up here as an extra name.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"err.txt", "long.txt", "out.txt", "t.jsonl"}));
  EXPECT_GT(std::filesystem::file_size(folder / "t.jsonl"), 0u);
}

#endif

}  // namespace
}  // namespace tolvek::test
