#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace sim {

/// A dynamic library opened with the system's loader, closed when the object goes.
class DynamicLibrary {
 public:
  /// The library at `path`, or nothing with `error` set to the loader's reason.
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

/// The file name of a plug-in library on this platform ("tolvekPlugin.so", "tolvekPlugin.dll").
std::string pluginFileName(const std::string& stem);

/// The folder of the running executable.
std::filesystem::path executableDirectory();

}  // namespace sim
