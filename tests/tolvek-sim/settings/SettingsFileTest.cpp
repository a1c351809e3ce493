// The settings file: read and saved in place, every other byte kept, runs at once never mixed.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "SimulatorFixture.h"
#include "tests/support/ChildProcess.h"
#include "tests/tolvek-sim/settings/EditingInput.h"
#include "tolvek-sim/platform/ReadTextFile.h"

#if !defined(_WIN32)
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace tolvek::test {
namespace {

using SettingsFileTest = SimulatorTest;

/// A settings file with every kind of line the file owns or does not: a byte-order mark, a
/// comment, blank lines, Windows line endings, an unknown name, a refused value, a value
/// clamped to its maximum, a setting the plug-in does not save, and no newline at the end.
const std::string kUserFile =
    "\xef\xbb\xbf# my practice box\r\n"
    "tolvek_x_size 1500\r\n"
    "\r\n"
    "tolvek_x_siz 5\r\n"
    "tolvek_bouncyness lots\r\n"
    "  tolvek_y_size   99999\r\n"
    "tolvek_move_center \"x 10\"\r\n"
    "tolvek_z_size \"600\"";

TEST_F(SettingsFileTest, ARunThatChangesNothingLeavesTheFileAlone) {
  write("s.cfg", kUserFile);
  std::error_code status;
  std::filesystem::create_hard_link(folder / "s.cfg", folder / "before.cfg", status);
  const SimRun run = runScript("sim_tick\ntolvek_x_size\n", {"--settings", path("s.cfg")});
  EXPECT_EQ(run.status, 1) << "the file's errors are reported";
  const std::string file = path("s.cfg") + ":";
  EXPECT_NE(run.out.find(file + "4: error: there is no setting named \"tolvek_x_siz\""),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find(file + "5: error: tolvek_bouncyness: \"lots\" is not a number"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find(file + "6: tolvek_y_size: 99999 is above its maximum 8000; it is now "
                                "8000\n"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("tolvek_x_size \"1500\"\n"), std::string::npos) << run.out;
  EXPECT_EQ(read("s.cfg"), kUserFile);
  if (!status) {
    EXPECT_TRUE(std::filesystem::equivalent(folder / "s.cfg", folder / "before.cfg"))
        << "the file was replaced";
  }
}

TEST_F(SettingsFileTest, TheTrackedExampleStaysAsItIsAfterARun) {
  const std::filesystem::path examples = TOLVEK_SOURCE_DIR "/examples";
  const std::string example = [&] {
    std::ifstream in(examples / "settings.cfg", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();
  ASSERT_FALSE(example.empty());
  write("settings.cfg", example);
  const SimRun run =
      runSim({"--settings", path("settings.cfg"), (examples / "freeplay.txt").string()});
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(read("settings.cfg"), example);
}

TEST_F(SettingsFileTest, SavingEditsTheLinesItOwnsAndKeepsEveryOtherByte) {
  write("s.cfg", kUserFile);
  const SimRun run = runScript(
      "tolvek_x_size 1234\ntolvek_y_size 700\ntolvek_moving 1\ntolvek_move_center \"y 5\"\n",
      {"--settings", path("s.cfg")});
  EXPECT_EQ(run.status, 1) << run.out;
  // The setting that was refused keeps its line and gets one of its own at the end.
  EXPECT_EQ(read("s.cfg"),
            "\xef\xbb\xbf# my practice box\r\n"
            "tolvek_x_size \"1234\"\r\n"
            "\r\n"
            "tolvek_x_siz 5\r\n"
            "tolvek_bouncyness lots\r\n"
            "  tolvek_y_size   \"700\"\r\n"
            "tolvek_move_center \"x 10\"\r\n"
            "tolvek_z_size \"600\"\r\n"
            "tolvek_moving \"1\"\r\n");
}

TEST_F(SettingsFileTest, EditedFileReadsBackToTheSavedValues) {
  write("s.cfg", kUserFile);
  runScript("tolvek_x_size 1234\ntolvek_bouncyness 0.25\n", {"--settings", path("s.cfg")});
  const SimRun again =
      runScript("tolvek_x_size\ntolvek_bouncyness\ntolvek_y_size\n", {"--settings", path("s.cfg")});
  EXPECT_NE(again.out.find("tolvek_x_size \"1234\"\ntolvek_bouncyness \"0.25\"\ntolvek_y_size "
                           "\"8000\"\n"),
            std::string::npos)
      << again.out;
}

/// A file's lines, read and saved: of a setting written on two lines, the line read last
/// gives its value, and a save edits that line.
struct LinesCase {
  const char* name;
  std::string file;
  std::string script;
  int status;
  std::string shown;  ///< a line the log must hold, or empty
  std::string after;  ///< the file after the run
  friend void PrintTo(const LinesCase& c, std::ostream* os) { *os << c.name; }
};

class SettingsLines : public SimulatorTest, public ::testing::WithParamInterface<LinesCase> {};

TEST_P(SettingsLines, AreReadAndSavedAtTheirPlace) {
  const LinesCase& c = GetParam();
  write("s.cfg", c.file);
  const SimRun run = runScript(c.script, {"--settings", path("s.cfg")});
  EXPECT_EQ(run.status, c.status) << run.out;
  if (!c.shown.empty()) {
    EXPECT_NE(run.out.find(c.shown + "\n"), std::string::npos) << run.out;
  }
  EXPECT_EQ(read("s.cfg"), c.after);
}

INSTANTIATE_TEST_SUITE_P(
    Saves, SettingsLines,
    ::testing::Values(
        LinesCase{"TheLaterLineIsReadAndEdited", "tolvek_x_size 300\ntolvek_x_size 700\n",
                  "tolvek_x_size\ntolvek_x_size 1234\n", 0, "tolvek_x_size \"700\"",
                  "tolvek_x_size 300\ntolvek_x_size \"1234\"\n"},
        // Set to what the earlier line holds, which reading the file would not give.
        LinesCase{"TheEarlierLinesValueIsSavedOnTheLaterLine",
                  "tolvek_x_size 300\n# between\ntolvek_x_size 700\n", "tolvek_x_size 300\n", 0, "",
                  "tolvek_x_size 300\n# between\ntolvek_x_size \"300\"\n"},
        // Undone before the end: the file reads as the run ends, so it stays.
        LinesCase{"AChangeUndoneLeavesBothLines", "tolvek_x_size 300\ntolvek_x_size 700\n",
                  "tolvek_x_size 1234\ntolvek_x_size 700\n", 0, "",
                  "tolvek_x_size 300\ntolvek_x_size 700\n"},
        // A later line refused leaves the earlier one in force, and that one is edited.
        LinesCase{"ARefusedLaterLineLeavesTheEarlierInForce",
                  "tolvek_x_size 300\ntolvek_x_size wide\n", "tolvek_x_size\ntolvek_x_size 1234\n",
                  1, "tolvek_x_size \"300\"", "tolvek_x_size \"1234\"\ntolvek_x_size wide\n"},
        // The words after the name are the value, joined by a space as a console line's are.
        LinesCase{"AValueOfTwoWordsIsBoth", "tolvek_x_size 1 500\n", "", 1,
                  ":1: error: tolvek_x_size: \"1 500\" is not a number; it takes numbers from 10 "
                  "to 8000 and keeps \"1000\"",
                  "tolvek_x_size 1 500\n"},
        // A last line ended by a carriage return alone keeps it when a line comes after.
        LinesCase{"ALastLineEndedByACarriageReturnKeepsIt", "# mine\ntolvek_y_size 700\r",
                  "tolvek_x_size 1500\n", 0, "",
                  "# mine\ntolvek_y_size 700\r\ntolvek_x_size \"1500\"\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsFileTest, ANewFileHoldsOnlyWhatDiffersFromTheDefaults) {
  SimRun run = runScript("sim_tick\n", {"--settings", path("new.cfg")});
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_FALSE(std::filesystem::exists(folder / "new.cfg"));
  run = runScript("tolvek_z_size 300\n", {"--settings", path("new.cfg")});
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(read("new.cfg"), "tolvek_z_size \"300\"\n");
  // The file it made and nothing else: no temporary file, no file of a lock.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(names, std::vector<std::string>{"new.cfg"});
}

TEST_F(SettingsFileTest, LinesThatAreNoSettingsAreErrorsAndNothingInThemRuns) {
  write("s.cfg", "sim_tick 7\nsim_svg " + path("x.svg") + "\ntolvek_place\nsim_frame 1\n" +
                     "tolvek_x_size\ntolvek_y_size \"open\n");
  const SimRun run = runScript("sim_print\n", {"--settings", path("s.cfg")});
  EXPECT_EQ(run.status, 1);
  const std::string file = path("s.cfg") + ":";
  for (const std::string& line :
       {file + "1: error: \"sim_tick\" is a command, and a settings file holds settings "
               "only (NAME VALUE)",
        file + "2: error: \"sim_svg\" is a command",
        file + "3: error: \"tolvek_place\" is a command",
        file + "5: error: a settings line is NAME VALUE, and this one has no value",
        file + "6: error: a double quote is not closed", std::string("tick 0 (0.00 s): "),
        std::string("summary: 0 ticks (0.00 s), 0 frames, 0 bounces, 6 errors")}) {
    EXPECT_NE(run.out.find(line), std::string::npos) << line << "\n" << run.out;
  }
  EXPECT_FALSE(std::filesystem::exists(folder / "x.svg"));
}

TEST_F(SettingsFileTest, AFileThatCannotBeReadIsLeftAsItIs) {
  // One larger than any file of settings a person writes stands for any that cannot be read:
  // it is reported, and neither read nor replaced.
  const std::string huge = "# " + std::string(tolvek_sim::kMostFileBytes, 'x') + "\n";
  write("s.cfg", huge);
  const SimRun run = runScript("tolvek_x_size 2000\n", {"--settings", path("s.cfg")});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find("error: cannot read the settings file \"" + path("s.cfg") +
                         "\": it is larger than 16 MiB; it will be left as it is"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("error: the settings are not saved to \"" + path("s.cfg") +
                         "\": it could not be read, and it is left as it is"),
            std::string::npos)
      << run.out;
  EXPECT_EQ(read("s.cfg"), huge);
}

/// Whether the folder holds anything besides the names given.
std::vector<std::string> otherFiles(const std::filesystem::path& folder,
                                    const std::vector<std::string>& names) {
  std::vector<std::string> others;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (std::find(names.begin(), names.end(), name) == names.end()) others.push_back(name);
  }
  return others;
}

TEST_F(SettingsFileTest, RunsAtOnceOnOneFileNeverMixTheirValues) {
  // Each run sets the sizes to values of its own length; every round all start together.
#if defined(_WIN32)
  constexpr int kRounds = 3;  // a process under Wine takes long to start
#else
  constexpr int kRounds = 20;
#endif
  constexpr int kRuns = 6;
  const std::string header = "# shared\nunknown_setting 1\n";
  write("s.cfg", header);
  std::vector<std::string> expected;
  std::vector<std::string> names{"s.cfg"};
  for (int i = 0; i < kRuns; ++i) {
    // Of six lengths, all within the sizes' limits.
    static const char* const kSizes[] = {"11", "222", "1333", "44.44", "55.555", "66.6666"};
    const std::string value = kSizes[i];
    const std::string script = "w" + std::to_string(i) + ".txt";
    write(script, "tolvek_x_size " + value + "\ntolvek_y_size " + value + "\ntolvek_z_size 1" +
                      std::to_string(i) + "\n");
    expected.push_back(header + "tolvek_x_size \"" + value + "\"\ntolvek_y_size \"" + value +
                       "\"\ntolvek_z_size \"1" + std::to_string(i) + "\"\n");
    names.push_back(script);
    names.push_back("out" + std::to_string(i) + ".txt");
    names.push_back("err" + std::to_string(i) + ".txt");
  }
  for (int round = 0; round < kRounds; ++round) {
    std::vector<std::unique_ptr<support::ChildProcess>> runs;
    for (int i = 0; i < kRuns; ++i) {
      const std::string n = std::to_string(i);
      runs.push_back(std::make_unique<support::ChildProcess>(
          support::simulatorProgram(),
          std::vector<std::string>{"--no-timing", "--settings", path("s.cfg"),
                                   path("w" + n + ".txt")},
          folder / ("out" + n + ".txt"), folder / ("err" + n + ".txt")));
    }
    for (int i = 0; i < kRuns; ++i) {
      // Status 1 for the unknown name, which each run reports and keeps.
      ASSERT_EQ(runs[i]->wait(), 1)
          << read("out" + std::to_string(i) + ".txt") << read("err" + std::to_string(i) + ".txt");
      ASSERT_NE(read("out" + std::to_string(i) + ".txt").find(", 1 error"), std::string::npos);
    }
    const std::string file = read("s.cfg");
    EXPECT_NE(std::find(expected.begin(), expected.end(), file), expected.end())
        << "round " << round << " left a file no run wrote:\n"
        << file;
    EXPECT_EQ(otherFiles(folder, names), std::vector<std::string>{}) << "round " << round;
  }
}

/// A settings file changed while a session that uses it runs, and what the file holds after.
struct EditCase {
  const char* name;
  std::string script;  ///< the file is changed as its second line is read
  std::string edited;  ///< what the file holds then
  std::string after;
  friend void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }
};

class EditedMeanwhile : public SimulatorTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(EditedMeanwhile, KeepsWhatTheRunDidNotChange) {
  const EditCase& c = GetParam();
  write("s.cfg", "tolvek_x_size 500\n");
  EditingInput input(c.script, 2, [&] { write("s.cfg", c.edited); });
  std::istream in(&input);
  std::ostringstream out, err;
  const int status = tolvek_sim::runApp({"--no-timing", "--settings", path("s.cfg"), "-"},
                                        testConsole(in, out, err));
  EXPECT_EQ(status, 0) << out.str() << err.str();
  EXPECT_EQ(read("s.cfg"), c.after);
}

INSTANTIATE_TEST_SUITE_P(
    Edits, EditedMeanwhile,
    ::testing::Values(EditCase{"AnotherSettingChangedMeanwhileStays",
                               "tolvek_y_size 300\nsim_tick\n", "tolvek_x_size 700\n",
                               "tolvek_x_size 700\ntolvek_y_size \"300\"\n"},
                      EditCase{"OfOneSettingChangedTwiceTheLaterSaveWins",
                               "tolvek_x_size 300\nsim_tick\n", "tolvek_x_size 700\n",
                               "tolvek_x_size \"300\"\n"},
                      EditCase{"AChangeUndoneLeavesTheEditAlone",
                               "tolvek_x_size 300\nsim_tick\ntolvek_x_size 500\n",
                               "tolvek_x_size 700\n", "tolvek_x_size 700\n"},
                      EditCase{"AHandEditStaysWhenTheRunChangesNothing", "sim_tick\nsim_tick\n",
                               "# by hand\ntolvek_x_size 900\ntolvek_moving 1\n",
                               "# by hand\ntolvek_x_size 900\ntolvek_moving 1\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsFileTest, ARunThatFoundNoFileMergesIntoOneAnotherRunMadeMeanwhile) {
  const std::string made = "# another run's\ntolvek_y_size \"1600\"\n";
  EditingInput input("tolvek_x_size 300\nsim_tick\n", 2, [&] { write("s.cfg", made); });
  std::istream in(&input);
  std::ostringstream out, err;
  const int status = tolvek_sim::runApp({"--no-timing", "--settings", path("s.cfg"), "-"},
                                        {in, out, err, false, false, {}, {}});
  EXPECT_EQ(status, 0) << out.str() << err.str();
  EXPECT_EQ(read("s.cfg"), made + "tolvek_x_size \"300\"\n");
  EXPECT_EQ(otherFiles(folder, {"s.cfg"}), std::vector<std::string>{});
}

TEST_F(SettingsFileTest, ASaveThatFailsGivesTheReason) {
  // The file's folder is there when the run starts, and gone by its end.
  std::filesystem::create_directory(folder / "sub");
  EditingInput input("tolvek_x_size 2000\nsim_tick\n", 2,
                     [&] { std::filesystem::remove_all(folder / "sub"); });
  std::istream in(&input);
  std::ostringstream out, err;
  const int status = tolvek_sim::runApp({"--no-timing", "--settings", path("sub/s.cfg"), "-"},
                                        testConsole(in, out, err));
  EXPECT_EQ(status, 1);
  EXPECT_NE(out.str().find("error: the settings are not saved to \"" + path("sub/s.cfg") +
                           "\": No such file or directory"),
            std::string::npos)
      << out.str();
}

/// Whether a file is there when runs start.
class ElevenRuns : public SimulatorTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ElevenRuns, AtOnceEachKeepTheirChange) {
  // Every saved setting of the plug-in, each given a value other than its default by a run
  // of its own; all start together, so that each loads the file before others save. With
  // no file there, each finds none and all but one find at their save one that another made.
  const std::vector<std::string> changes{"tolvek_x_size \"1500\"",
                                         "tolvek_y_size \"1600\"",
                                         "tolvek_z_size \"700\"",
                                         "tolvek_moving \"1\"",
                                         "tolvek_x_speed \"2\"",
                                         "tolvek_y_speed \"3\"",
                                         "tolvek_z_speed \"4\"",
                                         "tolvek_x_moving_distance \"100\"",
                                         "tolvek_y_moving_distance \"200\"",
                                         "tolvek_z_moving_distance \"300\"",
                                         "tolvek_bouncyness \"0.5\""};
  const bool there = GetParam();
  if (there) write("s.cfg", "# shared\n");
  std::vector<std::unique_ptr<support::ChildProcess>> runs;
  for (std::size_t i = 0; i < changes.size(); ++i) {
    const std::string n = std::to_string(i);
    write("w" + n + ".txt", changes[i] + "\nsim_tick 100\n");
    runs.push_back(std::make_unique<support::ChildProcess>(
        support::simulatorProgram(),
        std::vector<std::string>{"--no-timing", "--settings", path("s.cfg"),
                                 path("w" + n + ".txt")},
        folder / ("out" + n + ".txt"), folder / ("err" + n + ".txt")));
  }
  for (std::size_t i = 0; i < runs.size(); ++i) {
    EXPECT_EQ(runs[i]->wait(), 0) << read("err" + std::to_string(i) + ".txt");
  }
  const std::string file = read("s.cfg");
  EXPECT_EQ(file.starts_with("# shared\n"), there) << file;
  for (const std::string& change : changes) {
    EXPECT_NE(("\n" + file).find("\n" + change + "\n"), std::string::npos) << change << " lost:\n"
                                                                           << file;
  }
  EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), there ? 12 : 11) << file;
}

INSTANTIATE_TEST_SUITE_P(Saves, ElevenRuns, ::testing::Bool(), [](const auto& info) {
  return std::string(info.param ? "WithAFileThere" : "WithNoFileThere");
});

#if !defined(_WIN32)

TEST_F(SettingsFileTest, ALinkToAMissingFileCreatesItsTarget) {
  std::filesystem::create_symlink("real.cfg", folder / "s.cfg");
  const SimRun run = runScript("tolvek_x_size 1700\n", {"--settings", path("s.cfg")});
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(read("real.cfg"), "tolvek_x_size \"1700\"\n");
  EXPECT_TRUE(std::filesystem::is_symlink(folder / "s.cfg"));
}

TEST_F(SettingsFileTest, TheFileKeepsItsPermissionBits) {
  // Writable by its group too, which the usual creation mask (022) would take away.
  using std::filesystem::perms;
  constexpr perms kBits = perms::owner_read | perms::owner_write | perms::group_write;
  write("s.cfg", "tolvek_x_size 1500\n");
  std::filesystem::permissions(folder / "s.cfg", kBits);
  const mode_t mask = umask(022);
  runScript("tolvek_x_size 1700\n", {"--settings", path("s.cfg")});
  umask(mask);
  EXPECT_EQ(read("s.cfg"), "tolvek_x_size \"1700\"\n");
  EXPECT_EQ(std::filesystem::status(folder / "s.cfg").permissions(), kBits);
}

TEST_F(SettingsFileTest, AFileTheUserMayNotReadIsLeftAsItIs) {
  // Readable by nobody but its owner; the run is a user who may write the folder but not
  // read the file. As root, the test runs as that user in a process of its own.
  write("s.cfg", "tolvek_x_size 1500\n");
  constexpr uid_t kNobody = 65534;
  if (geteuid() == 0) {
    ASSERT_EQ(chown(path("s.cfg").c_str(), 0, 0), 0);
    ASSERT_EQ(chmod(folder.c_str(), 0777), 0);
  }
  ASSERT_EQ(chmod(path("s.cfg").c_str(), 0200), 0);
  const auto run = [&] { return runScript("tolvek_x_size 2000\n", {"--settings", path("s.cfg")}); };
  SimRun result{};
  if (geteuid() == 0) {
    const pid_t child = fork();
    if (child == 0) {
      if (setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(100);
      const SimRun inChild = run();
      _exit(inChild.status == 1 &&
                    inChild.out.find("cannot read the settings file") != std::string::npos &&
                    inChild.out.find("the settings are not saved") != std::string::npos
                ? 0
                : 101);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the run did not report the file as unreadable";
  } else {
    result = run();
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.out.find("cannot read the settings file \"" + path("s.cfg") +
                              "\": Permission denied"),
              std::string::npos)
        << result.out;
  }
  ASSERT_EQ(chmod(path("s.cfg").c_str(), 0600), 0);
  EXPECT_EQ(read("s.cfg"), "tolvek_x_size 1500\n");
}

#endif

}  // namespace
}  // namespace tolvek::test
