// The host's load of a library: what it refuses and says why, the exported record, and many loads.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "PluginFixture.h"
#include "support/TemporaryFolder.h"
#include "testhost/Host.h"
#include "testhost/loader/DynamicLibrary.h"

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

namespace tolvek::test {
namespace {

// Fixture whose host hands its error messages to a callback that appends them to errors, so a test
// can count and read what the host complained about.
class LoaderTest : public ::testing::Test {
 protected:
  LoaderTest() : host([this](const std::string& m) { errors.push_back(m); }) {}

  /// Loading `path` fails with one error that contains `reason`.
  void expectRefused(const std::filesystem::path& path, const std::string& reason) {
    // A refusal has to leave the host empty and report exactly once. The count is asserted before
    // errors[0] is read, because indexing an empty vector is undefined.
    EXPECT_FALSE(host.load(path));
    EXPECT_FALSE(host.loaded());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(reason), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(path.filename().string()), std::string::npos) << errors[0];
  }

  // Declared before host because members are destroyed in reverse order: the callback still has a
  // live vector if the host reports something while it is being destroyed.
  std::vector<std::string> errors;
  testhost::Host host;
};

std::filesystem::path besideTests(const std::string& stem) {
  return testhost::executableDirectory() / testhost::pluginFileName(stem);
}

/// A path that names no library file, and what the refusal says of it.
struct NoFileCase {
  const char* name;
  // A function rather than a path, since the case table is built before any fixture has made its
  // temporary folder.
  std::function<std::filesystem::path(const std::filesystem::path& folder)> path;
  const char* reason;
  friend void PrintTo(const NoFileCase& c, std::ostream* os) { *os << c.name; }
};

class LoaderRefusesNoFile : public ::testing::TestWithParam<NoFileCase> {
 protected:
  LoaderRefusesNoFile()
      : folder(support::newTemporaryFolder(std::string("tolvek-no-file-") + GetParam().name)) {}
  // Cleaning up in the destructor removes the folder even when a failed assertion has left the
  // test body early.
  ~LoaderRefusesNoFile() override { std::filesystem::remove_all(folder); }

  std::filesystem::path folder;
};

// Each is told from the others without waiting: a FIFO with no writer would block an open
// that waits for one.
TEST_P(LoaderRefusesNoFile, SayingWhatItIs) {
  std::vector<std::string> errors;
  testhost::Host host([&](const std::string& message) { errors.push_back(message); });
  const std::filesystem::path path = GetParam().path(folder);
  EXPECT_FALSE(host.load(path));
  ASSERT_EQ(errors.size(), 1u);
  // Compares the whole message, so the quoted path, the punctuation and the reason all have to
  // match, and not just a part of them.
  EXPECT_EQ(errors[0], "cannot load the plug-in \"" + path.string() + "\": " + GetParam().reason);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, LoaderRefusesNoFile,
    ::testing::Values(
        NoFileCase{"Missing", [](const auto& folder) { return folder / "noSuchPlugin"; },
                   "there is no such file"},
        NoFileCase{"MissingFolder",
                   [](const auto& folder) { return folder / "noSuchFolder" / "plugin.so"; },
                   "there is no such file"},
        NoFileCase{"Folder", [](const auto& folder) { return folder; }, "it is a folder"},
#if defined(_WIN32)
        NoFileCase{"Device", [](const auto&) { return std::filesystem::path("NUL"); },
                   "it is a device"}
#else
        NoFileCase{"Device", [](const auto&) { return std::filesystem::path("/dev/zero"); },
                   "it is a device"},
        NoFileCase{"Fifo",
                   [](const auto& folder) {
                     const std::filesystem::path fifo = folder / "plugin.so";
                     mkfifo(fifo.c_str(), 0600);
                     return fifo;
                   },
                   "it is a FIFO"}
#endif
        ),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LoaderTest, RefusesAFileThatIsNoLibrary) {
  const std::filesystem::path folder = support::newTemporaryFolder("tolvek-not-a-library");
  const std::filesystem::path path = folder / testhost::pluginFileName("notALibrary");
  // The stream is a temporary that closes at the end of this statement, so the text is on disk
  // before the host opens the file.
  std::ofstream(path) << "not a library\n";
  expectRefused(path, "cannot load");
  // Reached even when expectRefused fails, because a failed ASSERT in a helper returns from the
  // helper only.
  std::filesystem::remove_all(folder);
}

TEST_F(LoaderTest, RefusesALibraryWithoutAnEntryPoint) {
  expectRefused(besideTests("noDeleteMe"), "does not export \"deleteMe\"");
}

TEST_F(LoaderTest, RefusesAnotherApiBuild) {
  expectRefused(besideTests("wrongApiBuild"), "API build 94, this host loads 95");
}

TEST_F(LoaderTest, PathMayLeaveOutThePlatformsExtension) {
  // The streamed errors.at(0) is evaluated only if the assertion fails; after a successful load
  // the vector is empty and at() would throw.
  ASSERT_TRUE(host.load(testhost::executableDirectory() / "tolvekPlugin")) << errors.at(0);
  EXPECT_EQ(host.descriptor()->apiBuild, 95);
}

TEST_F(LoaderTest, LoadsOnePluginAtATime) {
  ASSERT_TRUE(host.load(pluginPath()));
  // The second load is turned down with one message, and the plug-in from the first stays loaded.
  EXPECT_FALSE(host.load(pluginPath()));
  EXPECT_EQ(errors.size(), 1u);
  EXPECT_TRUE(host.loaded());
}

template <typename T>
T read(const unsigned char* bytes, std::size_t offset) {
  // Copying the bytes avoids the alignment and aliasing trouble of casting the pointer. T has to
  // be trivially copyable, and the caller keeps offset + sizeof(T) inside the record.
  T value;
  std::memcpy(&value, bytes + offset, sizeof value);
  return value;
}

// Reads the exported record by literal offsets, independently of any struct declaration, so a
// changed member order or size shows up here. The offsets suppose 8-byte pointers: the last one
// starts at 56 and ends at 64.
TEST(Descriptor, ExportedBytesFollowTheLayout) {
  std::string error;
  std::optional<testhost::DynamicLibrary> library =
      testhost::DynamicLibrary::open(pluginPath(), error);
  ASSERT_TRUE(library) << error;
  const auto* bytes = static_cast<const unsigned char*>(library->symbol("exports"));
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(read<std::int32_t>(bytes, 0), 95);
  // These four bytes bring the first pointer to offset 8, as those at 44 bring the next one to 48.
  // Both groups must be zero.
  EXPECT_EQ(read<std::uint32_t>(bytes, 4), 0u);
  EXPECT_STREQ(read<const char*>(bytes, 8), "tolvekPlugin/tolvekPlugin.cpp");
  EXPECT_STREQ(read<const char*>(bytes, 16), "tolvekPlugin");
  EXPECT_STREQ(read<const char*>(bytes, 24), "Tolvek plugin");
  EXPECT_STREQ(read<const char*>(bytes, 32), "1.0");
  EXPECT_EQ(read<std::int32_t>(bytes, 40), 1);
  EXPECT_EQ(read<std::uint32_t>(bytes, 44), 0u);
  EXPECT_EQ(read<void*>(bytes, 48), library->symbol("getPlugin"));
  EXPECT_EQ(read<void*>(bytes, 56), library->symbol("deleteMe"));
}

TEST(Descriptor, EntryPointsShareOneObject) {
  std::string error;
  std::optional<testhost::DynamicLibrary> library =
      testhost::DynamicLibrary::open(pluginPath(), error);
  ASSERT_TRUE(library) << error;
  const auto getPlugin =
      reinterpret_cast<BakkesMod::Plugin::CreateFn>(library->symbol("getPlugin"));
  const auto deleteMe = reinterpret_cast<BakkesMod::Plugin::DeleteFn>(library->symbol("deleteMe"));
  deleteMe();  // before any object: nothing happens
  // getPlugin returns the address of a smart pointer held by the library, not the object itself.
  // That address stays usable after deleteMe, which empties the pointer, but only while library
  // keeps the code and data loaded.
  auto* owner = getPlugin();
  ASSERT_TRUE(*owner);
  // A raw pointer, so that the test does not add to the use count checked below.
  const auto* object = owner->get();
  EXPECT_EQ(getPlugin(), owner);
  EXPECT_EQ(owner->get(), object);
  EXPECT_EQ(owner->use_count(), 1);
  EXPECT_FALSE(owner->get()->cvars);
  deleteMe();
  EXPECT_FALSE(*owner);
  deleteMe();
  EXPECT_FALSE(*owner);
}

TEST_F(LoaderTest, ThousandLoadsGiveAFreshObjectAndLeaveNothingBehind) {
  host.world().car = testhost::Body{{0, 0, 17}, {}};
  RecordingProjection projection;
  for (int cycle = 0; cycle < 1000; ++cycle) {
    ASSERT_TRUE(host.load(pluginPath())) << cycle;
    ASSERT_EQ(host.console().settings().size(), 12u);
    // A fresh object was never placed: activating places it at the car, unshifted.
    host.console().execute("tolvek_activate", {});
    // The projection outlives the cycles, so the points of the previous one must go before
    // counting. Twelve lines with two ends each give 24.
    projection.points.clear();
    testhost::Canvas canvas({1280, 720}, projection);
    host.game().drawFrame(canvas);
    ASSERT_EQ(projection.points.size(), 24u) << cycle;
    ASSERT_EQ(projection.points[0], (Vector{-500, -500, 17})) << cycle;
    // Changes the box just before unloading. If the shift outlived the unload, the first corner
    // checked in the next cycle would no longer be (-500, -500, 17).
    host.console().set("tolvek_move_center", "x 300");
    host.console().set("tolvek_z_size", "200");

    host.unload();
    ASSERT_FALSE(host.loaded());
    ASSERT_TRUE(host.console().settings().empty());
    ASSERT_TRUE(host.console().commands().empty());
    // A hook or drawable left behind could later call into a library that has been unloaded.
    ASSERT_EQ(host.game().hookCount(), 0u);
    ASSERT_EQ(host.game().drawableCount(), 0u);
  }
  EXPECT_TRUE(errors.empty());
}

}  // namespace
}  // namespace tolvek::test
