// The mark of what the plug-in library exports to its host by plain name, on each system.
#pragma once

// PLUGIN_EXPORT marks what the plug-in library exports to its host by plain name. On
// Windows the library's .def file names its exports instead, so that no more leave it (a
// class marked for export would also give away its type information).
#if defined(_WIN32)
#define PLUGIN_EXPORT
#else
#define PLUGIN_EXPORT __attribute__((visibility("default")))
#endif
