// The record a plug-in library exports for its host to read, byte for byte, and its two functions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "host/BakkesModPlugin.h"

namespace BakkesMod::Plugin {

/// The API build a host of this interface loads; a library reporting another is refused.
inline constexpr std::int32_t kApiBuild = 95;

/// Makes the library's single plug-in object, if there is none yet, and returns the address
/// of the library's owner of it. Every call returns the same address.
using CreateFn = std::shared_ptr<BakkesModPlugin>* (*)();

/// Empties the library's owner and drops its reference; the object dies with its last holder.
using DeleteFn = void (*)();

/// The record a plug-in library exports as the data symbol `exports`: 64 bytes,
/// little-endian, with 8-byte pointers, laid out exactly as hosts read it. Padding is zero.
struct PluginDescriptor {
  std::int32_t apiBuild;    ///< kApiBuild
  const char* sourceFile;   ///< the plug-in's main source file, as the build recorded it
  const char* className;    ///< the plug-in class's name
  const char* displayName;  ///< the name shown to players
  const char* versionText;  ///< the plug-in's version
  std::int32_t pluginKind;  ///< 1: an ordinary plug-in
  CreateFn createFn;        ///< the exported getPlugin
  DeleteFn deleteFn;        ///< the exported deleteMe
};

static_assert(sizeof(void*) == 8, "plug-in libraries are 64-bit");
static_assert(sizeof(PluginDescriptor) == 64);
static_assert(offsetof(PluginDescriptor, apiBuild) == 0);
static_assert(offsetof(PluginDescriptor, sourceFile) == 8);
static_assert(offsetof(PluginDescriptor, className) == 16);
static_assert(offsetof(PluginDescriptor, displayName) == 24);
static_assert(offsetof(PluginDescriptor, versionText) == 32);
static_assert(offsetof(PluginDescriptor, pluginKind) == 40);
static_assert(offsetof(PluginDescriptor, createFn) == 48);
static_assert(offsetof(PluginDescriptor, deleteFn) == 56);

}  // namespace BakkesMod::Plugin
