// The library's exports and its one plug-in object, made by getPlugin and dropped by deleteMe.
#include "tolvekPlugin/tolvekPlugin.h"

#include <memory>

#include "host/Export.h"
#include "host/PluginDescriptor.h"

using BakkesMod::Plugin::BakkesModPlugin;

namespace {

/// The library's one owner of its plug-in object; empty at load, emptied by deleteMe.
std::shared_ptr<BakkesModPlugin> instanceOwner;

}  // namespace

extern "C" {

// Creates the object on the first call, or the first after deleteMe; other calls return the same
// owner.
PLUGIN_EXPORT std::shared_ptr<BakkesModPlugin>* getPlugin() {
  if (!instanceOwner) instanceOwner = std::make_shared<tolvekPlugin>();
  return &instanceOwner;
}

PLUGIN_EXPORT void deleteMe() { instanceOwner.reset(); }

PLUGIN_EXPORT extern const BakkesMod::Plugin::PluginDescriptor exports;
const BakkesMod::Plugin::PluginDescriptor exports = {
    BakkesMod::Plugin::kApiBuild,
    __FILE__,
    "tolvekPlugin",
    "Tolvek plugin",
    TOLVEK_VERSION,
    1,
    &getPlugin,
    &deleteMe,
};

}  // extern "C"

tolvekPlugin::tolvekPlugin() { box.recompute(); }

void tolvekPlugin::onLoad() {
  active = false;
  registerSettings();
  registerCommands();
}
