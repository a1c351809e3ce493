// The replacement host: a console, a game world, and at most one plug-in library loaded into them.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "host/BakkesModPlugin.h"
#include "host/PluginDescriptor.h"
#include "testhost/Console.h"
#include "testhost/ErrorSink.h"
#include "testhost/Game.h"
#include "testhost/Trace.h"
#include "testhost/World.h"
#include "testhost/loader/DynamicLibrary.h"
#include "testhost/loader/LoadProbe.h"

namespace testhost {

/// Adds the fields that describe the world a plug-in is loaded into to the trace's load
/// record.
using LoadRecordFields = std::function<void(Trace::Record&)>;

/// The replacement host: a console, a game world, and at most one plug-in library loaded
/// into them. It calls the plug-in on the calling thread, one call at a time.
class Host {
 public:
  /// Reports every error to `errors` and every notice to `notices`.
  explicit Host(ErrorSink errors, NoticeSink notices = {});
  /// Unloads the plug-in, if one is loaded.
  ~Host();
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  World& world() { return world_; }
  const World& world() const { return world_; }
  Console& console() { return console_; }
  const Console& console() const { return console_; }
  Game& game() { return game_; }

  /// Records every call the plug-in makes to the console and the game, and the host's
  /// load and unload; null records nothing. Canvases take the trace themselves.
  void setTrace(Trace* trace);

  /// Loads every plug-in first in a child process as `probe` says (probeLoad), after the
  /// check of its file: one whose load there crashes, hangs or is stopped is refused, and one
  /// whose own load here crashes after all ends the process as the probe's crashLine says.
  /// The probe's watch is told of each step of the own load and of the unload. Without a
  /// probe a library is loaded in this process alone.
  void setLoadProbe(LoadProbe probe) { probe_ = std::move(probe); }

  /// Loads the plug-in library at `library` (see libraryFile for what the path may leave
  /// out): checks its file (libraryFileProblem), loads it first in a child process when a
  /// probe is set, opens it with the system's loader, checks its descriptor, creates the
  /// plug-in object, hands it the console and the game and calls its onLoad. False, with the
  /// reason reported and nothing left loaded, when any of this fails or a plug-in is loaded
  /// already. The trace's load record holds the path, then what `fields` adds.
  bool load(const std::filesystem::path& library, const LoadRecordFields& fields = {});

  /// A probe's trial (LoadProbe::trial): loads `library` into a host of its own that reports
  /// nothing, calls `loaded` once it has, and unloads it.
  static void trialLoad(const std::filesystem::path& library, const std::function<void()>& loaded);

  /// Calls onUnload and the library's deleteFn, forgets the plug-in's settings, commands,
  /// drawables and hooks, and closes the library. Nothing when no plug-in is loaded.
  void unload();

  bool loaded() const { return plugin_.has_value(); }

  /// The loaded plug-in's descriptor; null when none is loaded.
  const BakkesMod::Plugin::PluginDescriptor* descriptor() const {
    return plugin_ ? plugin_->descriptor : nullptr;
  }

 private:
  struct LoadedPlugin {
    std::filesystem::path path;  ///< as given to load()
    DynamicLibrary library;
    const BakkesMod::Plugin::PluginDescriptor* descriptor;
    std::shared_ptr<BakkesMod::Plugin::BakkesModPlugin> object;  ///< the host's own reference
  };

  /// Opens the library `file` (given as `path`) and checks what it exports; nothing, with the
  /// reason reported after `refused`, when it is no plug-in library for this host.
  std::optional<LoadedPlugin> open(const std::filesystem::path& path,
                                   const std::filesystem::path& file, const std::string& refused);
  /// Tells the probe's watch, if any, that the use of the library at `path` came to `use`.
  void tell(const std::filesystem::path& path, LibraryUse use) const;

  World world_;
  ErrorSink errors_;
  Console console_;
  Game game_;
  Trace* trace_ = nullptr;
  std::optional<LoadProbe> probe_;
  std::optional<LoadedPlugin> plugin_;
};

}  // namespace testhost
