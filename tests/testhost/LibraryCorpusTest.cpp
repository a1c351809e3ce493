// Edits of the built plug-in's headers, each checked, and each the check lets through loaded
// by the system's loader in a process of its own: whatever the check accepts must load or be
// refused by the loader, never crash it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "PluginFixture.h"
#include "testhost/LibraryImage.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/testhost/LibraryEdits.h"

#if defined(_WIN32)
#include <windows.h>

#include <chrono>
#include <memory>

#include "tests/support/ChildProcess.h"
#else
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <map>
#endif

namespace tolvek::test {
namespace {

std::string builtPlugin() {
  std::ifstream in(pluginPath(), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

/// This platform's check of a library's bytes.
std::optional<std::string> problemOf(const std::string& file) {
  const testhost::FileBytes bytes{
      file.size(), [&file](std::uint64_t offset, std::size_t count, unsigned char* out) {
        std::copy_n(file.data() + offset, count, out);
        return true;
      }};
#if defined(_WIN32)
  return testhost::peLibraryProblem(bytes);
#else
  return testhost::elfLibraryProblem(bytes);
#endif
}

/// What loading a library file in a process of its own gave.
struct LoadOutcome {
  enum class Kind {
    Loaded,     ///< the host loaded it and unloaded it
    Refused,    ///< the loader, or the host after it, refused it with a reason
    Disagreed,  ///< the check of the file refused what the check of its bytes accepted
    Crashed,    ///< a signal, a fault, the loader's assertion, or no end in time
  };
  Kind kind;
  std::string detail;  ///< the refusal, or how the process ended
};

/// How many edits of a corpus came to each outcome.
struct Tally {
  std::size_t tried = 0;
  std::size_t refused = 0;  ///< by the check, each with a reason
  std::size_t loaded = 0;
  std::size_t refusedByLoader = 0;
  std::size_t crashed = 0;
  std::size_t notLoaded = 0;  ///< accepted, but left out of a sample of loads

  std::string text() const {
    return std::to_string(tried) + " edits: " + std::to_string(refused) +
           " refused by the check, " + std::to_string(tried - refused) + " accepted, of which " +
           std::to_string(loaded) + " loaded, " + std::to_string(refusedByLoader) +
           " refused by the loader, " + std::to_string(crashed) + " crashed" +
           (notLoaded > 0 ? ", " + std::to_string(notLoaded) + " not loaded (sampled)" : "");
  }
};

/// The most processes loading at a time.
constexpr std::size_t kParallelLoads = 8;
/// How long a load may take before it counts as hung.
constexpr int kLoadSeconds = 20;

#if defined(_WIN32)

/// How many times a loading process is started before its failure to start fails the test.
constexpr int kStartAttempts = 5;

/// Loads library files with tolvek-sim --version, several at a time, each in a process of
/// its own that is ended when it takes too long. A fault ends the process at once instead of
/// waiting on a debugger: Windows keeps its report away for the error mode the processes
/// inherit, and under Wine the runner (cmake/wine-run.sh) switches Wine's debugger off.
class Loads {
 public:
  explicit Loads(const std::filesystem::path& folder) : folder_(folder) {
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
  }

  /// Starts loading `library`; `done` gets the outcome once it is known.
  void start(const std::string& library, std::function<void(const LoadOutcome&)> done) {
    if (running_.size() >= kParallelLoads) finishOldest();
    const std::string name = "load" + std::to_string(next_++);
    const std::filesystem::path file = folder_ / (name + ".dll");
    std::ofstream(file, std::ios::binary) << library;
    if (const std::optional<std::string> problem = testhost::libraryFileProblem(file)) {
      done({LoadOutcome::Kind::Disagreed, "the check of the file says: " + *problem});
      return;
    }
    running_.push_back({startLoad(file, name), name, std::move(done)});
  }

  /// Waits for every load started.
  void finish() {
    while (!running_.empty()) finishOldest();
  }

 private:
  struct Running {
    std::unique_ptr<support::ChildProcess> process;
    std::string name;
    std::function<void(const LoadOutcome&)> done;
  };

  /// The process loading `file`. Wine now and then fails to start a process while others
  /// start and end around it (an internal error): a start is tried again a few times.
  std::unique_ptr<support::ChildProcess> startLoad(const std::filesystem::path& file,
                                                   const std::string& name) {
    for (int attempt = 1;; ++attempt) {
      try {
        return std::make_unique<support::ChildProcess>(
            support::simulatorProgram(),
            std::vector<std::string>{"--plugin", file.string(), "--version"},
            folder_ / (name + ".out"), folder_ / (name + ".err"));
      } catch (const std::runtime_error&) {
        if (attempt == kStartAttempts) throw;
        Sleep(100);
      }
    }
  }

  void finishOldest() {
    Running oldest = std::move(running_.front());
    running_.erase(running_.begin());
    const std::optional<int> status = oldest.process->waitFor(std::chrono::seconds(kLoadSeconds));
    if (!status) oldest.process->kill();
    const int code = oldest.process->wait();
    std::string errors;
    {
      std::ifstream in(folder_ / (oldest.name + ".err"));
      errors.assign(std::istreambuf_iterator<char>(in), {});
    }
    if (!status) {
      oldest.done(
          {LoadOutcome::Kind::Crashed, "no end after " + std::to_string(kLoadSeconds) + " s"});
    } else if (code == 0) {
      oldest.done({LoadOutcome::Kind::Loaded, {}});
    } else if (code == 2 && !errors.empty()) {
      oldest.done({LoadOutcome::Kind::Refused, errors});
    } else {
      char text[32];
      std::snprintf(text, sizeof text, "exit code 0x%08x", static_cast<unsigned>(code));
      oldest.done({LoadOutcome::Kind::Crashed, text + std::string(": ") + errors});
    }
    for (const char* extension : {".dll", ".out", ".err"}) {
      std::error_code ignored;
      std::filesystem::remove(folder_ / (oldest.name + extension), ignored);
    }
  }

  std::filesystem::path folder_;
  std::vector<Running> running_;
  std::size_t next_ = 0;
};

#else

/// What a loading process's exit status says.
enum ChildStatus { kChildLoaded = 0, kChildRefused = 1, kChildDisagreed = 3 };

/// In a forked process: loads `library` through the host from a file in memory, writes what
/// the host reported to `report`, and ends with the outcome as its status.
[[noreturn]] void loadInChild(const std::string& library, int report) {
  alarm(kLoadSeconds);
  dup2(report, 2);  // the loader's own messages, such as its assertion's, go to the report
  const int file = memfd_create("edited-library", 0);
  for (std::size_t done = 0; done < library.size();) {
    const ssize_t wrote = write(file, library.data() + done, library.size() - done);
    if (wrote <= 0) _exit(kChildDisagreed);
    done += static_cast<std::size_t>(wrote);
  }
  const std::string path = "/proc/self/fd/" + std::to_string(file);
  if (const std::optional<std::string> problem = testhost::libraryFileProblem(path)) {
    const std::string text = "the check of the file says: " + *problem;
    (void)!write(report, text.data(), text.size());
    _exit(kChildDisagreed);
  }
  std::string errors;
  {
    testhost::Host host([&](const std::string& message) { errors += message + "\n"; });
    host.load(path);
  }
  (void)!write(report, errors.data(), std::min<std::size_t>(errors.size(), 4096));
  _exit(errors.empty() ? kChildLoaded : kChildRefused);
}

/// Loads library files, several at a time, each in a forked process that reports through a
/// pipe.
class Loads {
 public:
  explicit Loads(const std::filesystem::path&) {}

  /// Starts loading `library`; `done` gets the outcome once it is known.
  void start(const std::string& library, std::function<void(const LoadOutcome&)> done) {
    if (running_.size() >= kParallelLoads) finishOne();
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(report[0]);
      loadInChild(library, report[1]);
    }
    close(report[1]);
    running_[child] = {report[0], std::move(done)};
  }

  /// Waits for every load started.
  void finish() {
    while (!running_.empty()) finishOne();
  }

 private:
  struct Running {
    int report;
    std::function<void(const LoadOutcome&)> done;
  };

  void finishOne() {
    int status = 0;
    const pid_t child = waitpid(-1, &status, 0);
    if (child < 0) {
      ADD_FAILURE() << "the loading processes cannot be waited for: " << std::strerror(errno);
      for (const auto& [pid, running] : running_) close(running.report);
      running_.clear();
      return;
    }
    const auto found = running_.find(child);
    if (found == running_.end()) return;
    std::string text;
    char buffer[4096];
    for (ssize_t got; (got = read(found->second.report, buffer, sizeof buffer)) > 0;) {
      text.append(buffer, static_cast<std::size_t>(got));
    }
    close(found->second.report);
    const auto done = std::move(found->second.done);
    running_.erase(found);
    if (WIFSIGNALED(status)) {
      const int signal = WTERMSIG(status);
      done({LoadOutcome::Kind::Crashed,
            (signal == SIGALRM ? "no end after " + std::to_string(kLoadSeconds) + " s"
                               : std::string("signal ") + strsignal(signal)) +
                (text.empty() ? "" : ": " + text)});
    } else if (WEXITSTATUS(status) == kChildLoaded) {
      done({LoadOutcome::Kind::Loaded, {}});
    } else if (WEXITSTATUS(status) == kChildRefused) {
      done({LoadOutcome::Kind::Refused, text});
    } else if (WEXITSTATUS(status) == kChildDisagreed) {
      done({LoadOutcome::Kind::Disagreed, text});
    } else {
      done({LoadOutcome::Kind::Crashed,
            "exit status " + std::to_string(WEXITSTATUS(status)) + ": " + text});
    }
  }

  std::map<pid_t, Running> running_;
};

#endif

/// A corpus of edits of the built plug-in, and how many of those the check accepts are
/// loaded (all of them when 0).
struct Corpus {
  const char* name;
  std::function<std::vector<LibraryEdit>(const std::string& plugin)> edits;
  std::size_t loadSample;
  friend void PrintTo(const Corpus& corpus, std::ostream* os) { *os << corpus.name; }
};

class LibraryCorpus : public ::testing::TestWithParam<Corpus> {
 protected:
  LibraryCorpus()
      : folder(
            support::newTemporaryFolder("tolvek-library-corpus-" + std::string(GetParam().name))) {}
  ~LibraryCorpus() override {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }

  std::filesystem::path folder;
};

TEST_P(LibraryCorpus, WhatTheCheckAcceptsNeverCrashesTheLoader) {
  const std::string plugin = builtPlugin();
  ASSERT_FALSE(plugin.empty());
  ASSERT_EQ(problemOf(plugin), std::nullopt);
  const std::vector<LibraryEdit> edits = GetParam().edits(plugin);
  ASSERT_FALSE(edits.empty());

  // The accepted edits, and of those the ones loaded: a sample spread evenly when asked.
  std::vector<std::size_t> accepted;
  Tally tally;
  std::string work = plugin;
  for (std::size_t i = 0; i < edits.size(); ++i) {
    for (const auto& [at, value] : edits[i].bytes) work[at] = static_cast<char>(value);
    const std::optional<std::string> problem = problemOf(work);
    for (const auto& [at, value] : edits[i].bytes) work[at] = plugin[at];
    ++tally.tried;
    if (!problem) {
      accepted.push_back(i);
      continue;
    }
    ++tally.refused;
    EXPECT_FALSE(problem->empty()) << edits[i].text() << " is refused without a reason";
  }
  std::vector<std::size_t> loaded = accepted;
  const std::size_t sample = GetParam().loadSample;
  if (sample > 0 && accepted.size() > sample) {
    loaded.clear();
    for (std::size_t k = 0; k < sample; ++k) {
      loaded.push_back(accepted[k * accepted.size() / sample]);
    }
    tally.notLoaded = accepted.size() - sample;
  }

  Loads loads(folder);
  bool pristineLoaded = false;
  loads.start(plugin, [&](const LoadOutcome& outcome) {
    pristineLoaded = outcome.kind == LoadOutcome::Kind::Loaded;
    EXPECT_TRUE(pristineLoaded) << "the built plug-in does not load: " << outcome.detail;
  });
  std::size_t reported = 0;
  for (const std::size_t i : loaded) {
    loads.start(edits[i].appliedTo(plugin), [&, i](const LoadOutcome& outcome) {
      switch (outcome.kind) {
        case LoadOutcome::Kind::Loaded:
          ++tally.loaded;
          return;
        case LoadOutcome::Kind::Refused:
          ++tally.refusedByLoader;
          EXPECT_FALSE(outcome.detail.empty()) << edits[i].text();
          return;
        case LoadOutcome::Kind::Disagreed:
          ADD_FAILURE() << edits[i].text() << ": " << outcome.detail;
          return;
        case LoadOutcome::Kind::Crashed:
          ++tally.crashed;
          if (++reported <= 20) ADD_FAILURE() << edits[i].text() << " crashes: " << outcome.detail;
          return;
      }
    });
  }
  loads.finish();
  EXPECT_TRUE(pristineLoaded);
  EXPECT_EQ(tally.crashed, 0u) << tally.text();
  EXPECT_GT(tally.loaded, 0u) << tally.text();
  std::printf("%s: %s\n", GetParam().name, tally.text().c_str());
}

/// The values that single-byte edits set: none, all, the lowest bit, the highest, one less
/// than half and a small power of two, which break counts, offsets and flags each in their
/// own way.
const std::vector<unsigned char> kEditValues = {0x00, 0xff, 0x01, 0x80, 0x7f, 0x10};

/// The seed of the random edits, the same every run.
constexpr std::uint64_t kSeed = 20261218;

#if defined(_WIN32)
std::vector<LibraryEdit> everyHeaderByte(const std::string& plugin) {
  return singleByteEdits(plugin, peHeaders(plugin), kEditValues);
}
std::vector<LibraryEdit> randomHeaderBytes(const std::string& plugin) {
  return randomEdits(plugin, peHeaders(plugin), 3000, kSeed);
}

// Each load starts a process under Wine, which takes a tenth of a second: a sample of the
// accepted edits is loaded, spread over the corpus.
INSTANTIATE_TEST_SUITE_P(
    Pe, LibraryCorpus,
    ::testing::Values(Corpus{"SingleByteEditsOfTheHeaders", everyHeaderByte, 240},
                      Corpus{"RandomEditsOfTheHeaders", randomHeaderBytes, 80}),
    [](const auto& info) { return std::string(info.param.name); });
#else
std::vector<LibraryEdit> everyHeaderByte(const std::string& plugin) {
  return singleByteEdits(plugin, elfHeaders(plugin), kEditValues);
}
std::vector<LibraryEdit> randomHeaderAndDynamicBytes(const std::string& plugin) {
  std::vector<ByteRange> ranges = elfHeaders(plugin);
  ranges.push_back(elfDynamicSection(plugin));
  return randomEdits(plugin, ranges, 3000, kSeed);
}

INSTANTIATE_TEST_SUITE_P(Elf, LibraryCorpus,
                         ::testing::Values(Corpus{"SingleByteEditsOfTheHeaders", everyHeaderByte,
                                                  0},
                                           Corpus{"RandomEditsOfTheHeadersAndDynamicSection",
                                                  randomHeaderAndDynamicBytes, 0}),
                         [](const auto& info) { return std::string(info.param.name); });
#endif

}  // namespace
}  // namespace tolvek::test
