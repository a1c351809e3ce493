#pragma once

// PLUGIN_EXPORT marks what the plug-in library exports to its host by plain name. The
// plug-in's own build defines TOLVEK_BUILDING_PLUGIN; hosts that include these headers see
// plain declarations and link to nothing of the plug-in.
#if defined(_WIN32)
#if defined(TOLVEK_BUILDING_PLUGIN)
#define PLUGIN_EXPORT __declspec(dllexport)
#else
#define PLUGIN_EXPORT
#endif
#else
#define PLUGIN_EXPORT __attribute__((visibility("default")))
#endif
