// Edits of the built plug-in's headers, and the plug-in cut short, each loaded as tolvek-sim
// loads a plug-in, in a process of its own: the check of the file's first bytes, the load in
// a child process first, then the load in that process. Whatever the edit, that process must
// load the library or refuse it with a reason, never crash or hang (a crash of its own load
// that ends it with the reason, as the system's loader may not load a broken file the same
// way twice, is a refusal); and what the check refuses the system's loader alone must not
// load.
#include <gtest/gtest.h>

#include <algorithm>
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
#include "testhost/loader/LibraryFile.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/testhost/loader/LibraryEdits.h"

#if defined(_WIN32)
#include <windows.h>

#include <chrono>
#include <memory>

#include "tests/support/ChildProcess.h"
#else
#include <link.h>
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

/// This platform's check of the plug-in with `edit` made, which reads only its start.
std::optional<std::string> problemOf(const std::string& plugin, const LibraryEdit& edit) {
  std::string start = plugin.substr(0, testhost::kLibraryStartBytes);
  for (const auto& [at, value] : edit.bytes) {
    if (at < start.size()) start[at] = static_cast<char>(value);
  }
  const std::size_t size = std::min(edit.size, plugin.size());
  if (start.size() > size) start.resize(size);
#if defined(_WIN32)
  return testhost::peStartProblem(start, size);
#else
  return testhost::elfStartProblem(start, size);
#endif
}

/// What loading a library file in a process of its own gave.
struct LoadOutcome {
  enum class Kind {
    Loaded,          ///< the host loaded it
    RefusedByCheck,  ///< the check of its first bytes refused it, and the loader alone would too
    CrashedInChild,  ///< refused: it crashed in the child that loaded it first
    HungInChild,     ///< refused: it did not finish loading in the child in time
    CrashedHere,     ///< refused: the child loaded it, the loading process's own load crashed
    Refused,         ///< the loader, or the host after it, refused it with a reason
    WronglyRefused,  ///< the check refused it, but the system's loader alone loads it
    Crashed,         ///< the loading process itself: a signal, a fault, or no end in time
  };
  Kind kind;
  std::string detail;  ///< the refusal, or how the process ended
};

/// The kind of refusal that the host's message `text` tells.
LoadOutcome::Kind refusalKind(const std::string& text) {
  if (text.find("crashed while loading") != std::string::npos) {
    return LoadOutcome::Kind::CrashedInChild;
  }
  if (text.find("did not finish loading") != std::string::npos) {
    return LoadOutcome::Kind::HungInChild;
  }
  return LoadOutcome::Kind::Refused;
}

/// How many edits of a corpus came to each outcome.
struct Tally {
  std::size_t tried = 0;
  std::size_t refusedByCheck = 0;
  std::size_t crashedInChild = 0;
  std::size_t hungInChild = 0;
  std::size_t crashedHere = 0;
  std::size_t refusedByLoader = 0;
  std::size_t loaded = 0;
  std::size_t wronglyRefused = 0;
  std::size_t crashed = 0;
  std::size_t notLoaded = 0;  ///< left out of a sample of loads

  void count(LoadOutcome::Kind kind) {
    switch (kind) {
      case LoadOutcome::Kind::Loaded:
        ++loaded;
        return;
      case LoadOutcome::Kind::RefusedByCheck:
        ++refusedByCheck;
        return;
      case LoadOutcome::Kind::CrashedInChild:
        ++crashedInChild;
        return;
      case LoadOutcome::Kind::HungInChild:
        ++hungInChild;
        return;
      case LoadOutcome::Kind::CrashedHere:
        ++crashedHere;
        return;
      case LoadOutcome::Kind::Refused:
        ++refusedByLoader;
        return;
      case LoadOutcome::Kind::WronglyRefused:
        ++wronglyRefused;
        return;
      case LoadOutcome::Kind::Crashed:
        ++crashed;
        return;
    }
  }

  std::string text() const {
    return std::to_string(tried) + " edits: " + std::to_string(refusedByCheck) +
           " refused by the check, " + std::to_string(crashedInChild) +
           " refused as crashing in the child, " + std::to_string(hungInChild) +
           " as hanging there, " + std::to_string(crashedHere) +
           " as crashing the loading process's own load after it, " +
           std::to_string(refusedByLoader) + " refused by the loader, " + std::to_string(loaded) +
           " loaded; " + std::to_string(crashed) + " crashed or hung the loading process, " +
           std::to_string(wronglyRefused) + " wrongly refused" +
           (notLoaded > 0 ? "; " + std::to_string(notLoaded) + " not loaded (sampled)" : "");
  }
};

/// The most processes loading at a time.
constexpr std::size_t kParallelLoads = 8;
/// How long a loading process may take before it counts as hung: the child's deadline of
/// tolvek-sim (10 s) and the time to load twice.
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
  Loads(const std::filesystem::path& folder, const std::string&) : folder_(folder) {
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
  }

  /// Starts loading `library`; `done` gets the outcome once it is known.
  void start(const std::string& library, std::function<void(const LoadOutcome&)> done) {
    if (running_.size() >= kParallelLoads) finishOldest();
    const std::string name = "load" + std::to_string(next_++);
    const std::filesystem::path file = folder_ / (name + ".dll");
    std::ofstream(file, std::ios::binary) << library;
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
      oldest.done({refusalKind(errors), errors});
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
enum ChildStatus {
  kChildLoaded = 0,
  kChildRefused = 1,
  kChildRefusedByCheck = 2,
  kChildWronglyRefused = 3,
  kChildFailed = 4,
  kChildRefusedOnCrash = 5,
};
/// The status with which the system's loader alone tells that it loaded a library.
constexpr int kLoadedAlone = 42;

/// Reads a byte of each page of each load segment of the library loaded from `path`: a
/// segment that the file does not hold faults on its first read, not when it is mapped.
void readEveryPage(const std::string& path) {
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* name) {
        if (static_cast<const std::string*>(name)->compare(info->dlpi_name) != 0) return 0;
        for (int i = 0; i < info->dlpi_phnum; ++i) {
          const ElfW(Phdr)& segment = info->dlpi_phdr[i];
          if (segment.p_type != PT_LOAD) continue;
          for (std::uint64_t at = 0; at < segment.p_memsz; at += 4096) {
            (void)*reinterpret_cast<const volatile char*>(info->dlpi_addr + segment.p_vaddr + at);
          }
        }
        return 1;
      },
      const_cast<std::string*>(&path));
}

/// In a forked process: writes `plugin` with `edit` made to a file in memory and loads it as
/// tolvek-sim does, writes what the host reported to `report`, and ends with the outcome as
/// its status. A library that the check refuses is given to the system's loader alone, in a
/// child process, to tell whether it would have loaded with every page it maps readable.
[[noreturn]] void loadInChild(const std::string& plugin, const LibraryEdit& edit, int report) {
  alarm(kLoadSeconds);
  dup2(report, 2);  // the loader's own messages, such as its assertion's, go to the report
  const int file = memfd_create("edited-library", 0);
  const std::string library = edit.appliedTo(plugin);
  for (std::size_t done = 0; done < library.size();) {
    const ssize_t wrote = write(file, library.data() + done, library.size() - done);
    if (wrote <= 0) _exit(kChildFailed);
    done += static_cast<std::size_t>(wrote);
  }
  const std::string path = "/proc/self/fd/" + std::to_string(file);
  std::string text;
  int status = kChildLoaded;
  if (const std::optional<std::string> problem = testhost::libraryFileProblem(path)) {
    testhost::LoadProbe alone;
    alone.trial = [](const std::filesystem::path& loaded, const std::function<void()>&) {
      std::string error;
      const std::optional<testhost::DynamicLibrary> library =
          testhost::DynamicLibrary::open(loaded, error);
      if (!library) return;
      readEveryPage(loaded.string());
      _exit(kLoadedAlone);
    };
    const std::optional<std::string> loaderSays = testhost::probeLoad(path, alone);
    const bool loads =
        loaderSays == "ended while loading, with exit status " + std::to_string(kLoadedAlone);
    text = *problem;
    status = loads ? kChildWronglyRefused : kChildRefusedByCheck;
  } else {
    testhost::Host host([&](const std::string& message) { text += message + "\n"; });
    testhost::LoadProbe probe;
    probe.trial = &testhost::Host::trialLoad;
    probe.deadline = std::chrono::seconds(2);
    probe.crashLine = [](const std::string& refusal) { return refusal + "\n"; };
    probe.crashStatus = kChildRefusedOnCrash;
    host.setLoadProbe(probe);
    status = host.load(path) ? kChildLoaded : kChildRefused;
  }
  (void)!write(report, text.data(), std::min<std::size_t>(text.size(), 4096));
  _exit(status);
}

/// Loads library files, several at a time, each in a forked process that reports through a
/// pipe.
class Loads {
 public:
  Loads(const std::filesystem::path&, const std::string& plugin) : plugin_(plugin) {}

  /// Starts loading the plug-in with `edit` made; `done` gets the outcome once it is known.
  void start(const LibraryEdit& edit, std::function<void(const LoadOutcome&)> done) {
    if (running_.size() >= kParallelLoads) finishOne();
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(report[0]);
      loadInChild(plugin_, edit, report[1]);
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
      return;
    }
    switch (WEXITSTATUS(status)) {
      case kChildLoaded:
        done({LoadOutcome::Kind::Loaded, {}});
        return;
      case kChildRefused:
        done({refusalKind(text), text});
        return;
      case kChildRefusedByCheck:
        done({LoadOutcome::Kind::RefusedByCheck, text});
        return;
      case kChildRefusedOnCrash:
        if (refusalKind(text) == LoadOutcome::Kind::CrashedInChild) {
          done({LoadOutcome::Kind::CrashedHere, text});
          return;
        }
        break;
      case kChildWronglyRefused:
        done({LoadOutcome::Kind::WronglyRefused, "the system's loader alone loads it: " + text});
        return;
      default:
        break;
    }
    done({LoadOutcome::Kind::Crashed,
          "exit status " + std::to_string(WEXITSTATUS(status)) + ": " + text});
  }

  const std::string& plugin_;
  std::map<pid_t, Running> running_;
};

#endif

/// A corpus of edits of the built plug-in, how many of those the check accepts are loaded on
/// Windows (all of them when 0), and whether some of them must load.
struct Corpus {
  const char* name;
  std::function<std::vector<LibraryEdit>(const std::string& plugin)> edits;
  std::size_t loadSample;
  bool someLoad = true;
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

TEST_P(LibraryCorpus, NeverCrashesOrHangsTheHostNorRefusesWhatTheLoaderLoads) {
  const std::string plugin = builtPlugin();
  ASSERT_FALSE(plugin.empty());
  ASSERT_EQ(problemOf(plugin, {}), std::nullopt);
  const std::vector<LibraryEdit> edits = GetParam().edits(plugin);
  ASSERT_FALSE(edits.empty());

  // On Windows a sample of the edits that the check accepts is loaded, spread evenly.
  Tally tally;
  std::vector<std::size_t> accepted;
  for (std::size_t i = 0; i < edits.size(); ++i) {
    ++tally.tried;
    const std::optional<std::string> problem = problemOf(plugin, edits[i]);
    if (!problem) {
      accepted.push_back(i);
      continue;
    }
    EXPECT_FALSE(problem->empty()) << edits[i].text() << " is refused without a reason";
#if defined(_WIN32)
    ++tally.refusedByCheck;
#endif
  }
#if defined(_WIN32)
  std::vector<std::size_t> loaded = accepted;
#else
  std::vector<std::size_t> loaded(edits.size());
  for (std::size_t i = 0; i < edits.size(); ++i) loaded[i] = i;
#endif
  const std::size_t sample = GetParam().loadSample;
  if (sample > 0 && loaded.size() > sample) {
    std::vector<std::size_t> sampled;
    for (std::size_t k = 0; k < sample; ++k) sampled.push_back(loaded[k * loaded.size() / sample]);
    tally.notLoaded = loaded.size() - sample;
    loaded = sampled;
  }

  Loads loads(folder, plugin);
  bool pristineLoaded = false;
  const auto start = [&](const LibraryEdit& edit, std::function<void(const LoadOutcome&)> done) {
#if defined(_WIN32)
    loads.start(edit.appliedTo(plugin), std::move(done));
#else
    loads.start(edit, std::move(done));
#endif
  };
  start({}, [&](const LoadOutcome& outcome) {
    pristineLoaded = outcome.kind == LoadOutcome::Kind::Loaded;
    EXPECT_TRUE(pristineLoaded) << "the built plug-in does not load: " << outcome.detail;
  });
  std::size_t reported = 0;
  for (const std::size_t i : loaded) {
    start(edits[i], [&, i](const LoadOutcome& outcome) {
      tally.count(outcome.kind);
      switch (outcome.kind) {
        case LoadOutcome::Kind::Loaded:
          return;
        case LoadOutcome::Kind::WronglyRefused:
        case LoadOutcome::Kind::Crashed:
          if (++reported <= 20) ADD_FAILURE() << edits[i].text() << ": " << outcome.detail;
          return;
        default:
          EXPECT_FALSE(outcome.detail.empty()) << edits[i].text() << " is refused without a reason";
      }
    });
  }
  loads.finish();
  EXPECT_TRUE(pristineLoaded);
  EXPECT_EQ(tally.crashed, 0u) << tally.text();
  EXPECT_EQ(tally.wronglyRefused, 0u) << tally.text();
  if (GetParam().someLoad) {
    EXPECT_GT(tally.loaded, 0u) << tally.text();
  }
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
std::vector<LibraryEdit> cutShort(const std::string& plugin) {
  return truncations(plugin, peHeaders(plugin), peLoadedEnd(plugin), 40);
}

// Each load starts two processes under Wine, each taking a tenth of a second: a sample of the
// accepted edits is loaded, spread over the corpus.
INSTANTIATE_TEST_SUITE_P(Pe, LibraryCorpus,
                         ::testing::Values(Corpus{"SingleByteEditsOfTheHeaders", everyHeaderByte,
                                                  240},
                                           Corpus{"RandomEditsOfTheHeaders", randomHeaderBytes, 80},
                                           Corpus{"Truncations", cutShort, 20, false}),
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
std::vector<LibraryEdit> cutShort(const std::string& plugin) {
  return truncations(plugin, elfHeaders(plugin), elfLoadedEnd(plugin), 200);
}

INSTANTIATE_TEST_SUITE_P(Elf, LibraryCorpus,
                         ::testing::Values(Corpus{"SingleByteEditsOfTheHeaders", everyHeaderByte,
                                                  0},
                                           Corpus{"RandomEditsOfTheHeadersAndDynamicSection",
                                                  randomHeaderAndDynamicBytes, 0},
                                           Corpus{"Truncations", cutShort, 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });
#endif

}  // namespace
}  // namespace tolvek::test
