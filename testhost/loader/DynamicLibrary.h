// A dynamic library opened with the system's loader in this process, closed when the object goes.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace testhost {

/// A dynamic library opened with the system's loader, closed when the object goes.
class DynamicLibrary {
 public:
  /// The library at `path` opened with the system's loader in this process, or nothing with
  /// `error` set to the loader's reason. The loader maps a file blindly and runs its
  /// initialisers: a library not known to be sound is checked first (libraryFileProblem)
  /// and loaded in a child process before (probeLoad), as the host does.
  static std::optional<DynamicLibrary> open(const std::filesystem::path& path, std::string& error);

  DynamicLibrary(DynamicLibrary&& other) noexcept;
  DynamicLibrary& operator=(DynamicLibrary&& other) noexcept;
  DynamicLibrary(const DynamicLibrary&) = delete;
  DynamicLibrary& operator=(const DynamicLibrary&) = delete;
  ~DynamicLibrary();

  /// The address of the exported symbol `name`, function or data; null when there is none.
  void* symbol(const char* name) const;

 private:
  explicit DynamicLibrary(void* handle) : handle_(handle) {}
  void close();

  void* handle_;
};

/// The platform's extension of dynamic libraries: ".so" or ".dll".
std::string libraryExtension();

/// The file name of a plug-in library on this platform ("tolvekPlugin.so", "tolvekPlugin.dll").
inline std::string pluginFileName(const std::string& stem) { return stem + libraryExtension(); }

/// The library file that `path` names, as an absolute path: the path itself, or, when it
/// has no extension and names no file, the path with the platform's extension added. So
/// "plugins/tolvekPlugin" names the same plug-in on every platform, and a relative path is
/// never looked up along the system's library search path.
std::filesystem::path libraryFile(const std::filesystem::path& path);

/// The running executable's file; empty when the system does not say (Linux without /proc,
/// started from a descriptor).
std::filesystem::path executableFile();

/// The folder of the running executable; empty when its file is not known.
inline std::filesystem::path executableDirectory() { return executableFile().parent_path(); }

}  // namespace testhost
