// The base of every plug-in object: its handles to the console and the game, and its life.
#pragma once

#include <memory>

#include "host/CVarManagerWrapper.h"
#include "host/Export.h"
#include "host/GameWrapper.h"

namespace BakkesMod::Plugin {

/// The base of every plug-in object. The plug-in library defines and exports these members.
///
/// Lifecycle, driven by the host: the library's createFn makes the object; the host fills
/// `cvars` and `game`, then calls onLoad; from then on the host calls the handlers that the
/// object registered; then onUnload; then the library's deleteFn. The host calls none of the
/// object's handlers after onUnload, and calls everything on one thread, one call at a time.
///
/// The destructor is not virtual: the plug-in library destroys its object as its own type.
class PLUGIN_EXPORT BakkesModPlugin {
 public:
  BakkesModPlugin();
  /// Shares the other's handles.
  BakkesModPlugin(const BakkesModPlugin& other);
  /// Takes the other's handles over and leaves it empty.
  BakkesModPlugin(BakkesModPlugin&& other) noexcept;
  BakkesModPlugin& operator=(const BakkesModPlugin& other);
  BakkesModPlugin& operator=(BakkesModPlugin&& other) noexcept;
  /// Releases `game`, then `cvars`.
  ~BakkesModPlugin();

  /// Called once, after the host has filled the handles. Does nothing here.
  virtual void onLoad();
  /// Called once, before the host deletes the object. Does nothing here.
  virtual void onUnload();

  std::shared_ptr<CVarManagerWrapper> cvars;  ///< the host console; empty until the host fills it
  std::shared_ptr<GameWrapper> game;          ///< the game; empty until the host fills it
};

}  // namespace BakkesMod::Plugin
