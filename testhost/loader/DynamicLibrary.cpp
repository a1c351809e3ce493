// A library opened, searched and closed with each system's own loader, and its reason on failing.
#include "testhost/loader/DynamicLibrary.h"

#include <utility>

#include "support/SystemError.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#include <sys/auxv.h>
#endif

namespace testhost {

#if defined(_WIN32)

std::optional<DynamicLibrary> DynamicLibrary::open(const std::filesystem::path& path,
                                                   std::string& error) {
  HMODULE module = LoadLibraryW(path.wstring().c_str());
  if (module == nullptr) {
    // The system's loader catches a fault in the library's initialiser, and says only this.
    error = GetLastError() == ERROR_NOACCESS ? "crashed while loading (access violation)"
                                             : support::lastWindowsErrorText();
    return std::nullopt;
  }
  return DynamicLibrary(reinterpret_cast<void*>(module));
}

void* DynamicLibrary::symbol(const char* name) const {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name));
}

// Clearing the handle makes a second call harmless.
void DynamicLibrary::close() {
  if (handle_ != nullptr) FreeLibrary(static_cast<HMODULE>(handle_));
  handle_ = nullptr;
}

std::string libraryExtension() { return ".dll"; }

std::filesystem::path executableFile() {
  wchar_t buffer[32768];
  const DWORD length = GetModuleFileNameW(nullptr, buffer, sizeof buffer / sizeof buffer[0]);
  // A failed call gives length 0, and so an empty path.
  return std::filesystem::path(std::wstring(buffer, length));
}

#else

std::optional<DynamicLibrary> DynamicLibrary::open(const std::filesystem::path& path,
                                                   std::string& error) {
  // RTLD_NOW resolves the library's functions here, so that a missing one fails the open and not a
  // later call. RTLD_LOCAL keeps its symbols from serving libraries loaded after it.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* reason = dlerror();
    error = reason != nullptr ? reason : "the loader gave no reason";
    return std::nullopt;
  }
  return DynamicLibrary(handle);
}

void* DynamicLibrary::symbol(const char* name) const { return dlsym(handle_, name); }

void DynamicLibrary::close() {
  if (handle_ != nullptr) dlclose(handle_);
  handle_ = nullptr;
}

std::string libraryExtension() { return ".so"; }

namespace {

/// The working folder as the program started, against which the name it was started by is
/// taken when that is relative.
const std::filesystem::path startFolder = [] {
  std::error_code failed;
  return std::filesystem::current_path(failed);
}();

}  // namespace

std::filesystem::path executableFile() {
  std::error_code failed;
  std::filesystem::path file = std::filesystem::read_symlink("/proc/self/exe", failed);
  if (!failed) return file;
  // Without /proc (a chroot, a small container): the name the program was started by, which
  // the kernel hands it, through any links. None when that names no file now, as a start
  // from a descriptor ("/dev/fd/3") does without /proc.
  const auto* started = reinterpret_cast<const char*>(getauxval(AT_EXECFN));
  if (started == nullptr || *started == '\0' || startFolder.empty()) return {};
  file = std::filesystem::canonical(startFolder / started, failed);
  return failed ? std::filesystem::path() : file;
}

#endif

std::filesystem::path libraryFile(const std::filesystem::path& path) {
  std::error_code status;
  std::filesystem::path file = path;
  // With no file "plugins/demo", that path gets the extension, while "plugins/demo.v2" counts as
  // having one and stays as it is.
  if (!path.has_extension() && !std::filesystem::exists(path, status)) {
    file += libraryExtension();
  }
  const std::filesystem::path absolute = std::filesystem::absolute(file, status);
  // The error code, set anew by absolute(), avoids an exception; on failure the path is returned
  // without being made absolute.
  return status ? file : absolute;
}

DynamicLibrary::DynamicLibrary(DynamicLibrary&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)) {}

DynamicLibrary& DynamicLibrary::operator=(DynamicLibrary&& other) noexcept {
  if (this != &other) {
    // The library held so far is released before its handle is overwritten. Without the check
    // above, assigning an object to itself would unload its own library.
    close();
    handle_ = std::exchange(other.handle_, nullptr);
  }
  return *this;
}

DynamicLibrary::~DynamicLibrary() { close(); }

}  // namespace testhost
