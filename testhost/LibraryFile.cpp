#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "testhost/LibraryImage.h"
#include "testhost/SystemError.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace testhost {

namespace {

/// The system's text for an error, starting in lower case, to follow a colon.
std::string lowerFirst(std::string text) {
  if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z')
    text[0] = static_cast<char>(text[0] - 'A' + 'a');
  return text;
}

/// Reads a file through blocks kept once read: the checks read many small pieces close to each
/// other, each of which would otherwise cost a call into the system.
class BlockReader {
 public:
  using Read = std::function<bool(std::uint64_t offset, std::size_t count, unsigned char* out)>;
  explicit BlockReader(Read read) : read_(std::move(read)) {}

  /// The file of `size` bytes as the checks read it.
  FileBytes bytes(std::uint64_t size) {
    return {size, [this, size](std::uint64_t offset, std::size_t count, unsigned char* out) {
              return copy(offset, count, out, size);
            }};
  }

 private:
  static constexpr std::uint64_t kBlockSize = 0x10000;
  static constexpr std::size_t kBlocksKept = 32;

  bool copy(std::uint64_t offset, std::size_t count, unsigned char* out, std::uint64_t size) {
    if (count > kBlockSize) return read_(offset, count, out);
    while (count > 0) {
      const std::uint64_t index = offset / kBlockSize;
      const std::vector<unsigned char>* block = this->block(index, size);
      if (block == nullptr) return false;
      const std::size_t from = static_cast<std::size_t>(offset - index * kBlockSize);
      if (from >= block->size()) return false;
      const std::size_t part = std::min(count, block->size() - from);
      std::copy_n(block->data() + from, part, out);
      offset += part;
      out += part;
      count -= part;
    }
    return true;
  }

  /// Block `index` of a file of `size` bytes, read once; null when it cannot be read.
  const std::vector<unsigned char>* block(std::uint64_t index, std::uint64_t size) {
    const auto found = blocks_.find(index);
    if (found != blocks_.end()) return &found->second;
    if (blocks_.size() >= kBlocksKept) blocks_.erase(blocks_.begin());
    const std::uint64_t start = index * kBlockSize;
    if (start >= size) return nullptr;
    std::vector<unsigned char> bytes(static_cast<std::size_t>(std::min(kBlockSize, size - start)));
    if (!read_(start, bytes.size(), bytes.data())) return nullptr;
    return &blocks_.emplace(index, std::move(bytes)).first->second;
  }

  Read read_;
  std::map<std::uint64_t, std::vector<unsigned char>> blocks_;
};

#if defined(_WIN32)

/// A handle closed when the object goes.
class Handle {
 public:
  explicit Handle(HANDLE handle) : handle_(handle) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

#else

/// A file descriptor closed when the object goes.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

/// What a file of `mode` is when it is no regular file, or null when it is one.
const char* notRegular(mode_t mode) {
  if (S_ISREG(mode)) return nullptr;
  if (S_ISDIR(mode)) return "it is a folder";
  if (S_ISFIFO(mode)) return "it is a FIFO";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "it is a device";
  if (S_ISSOCK(mode)) return "it is a socket";
  return "it is no regular file";
}

#endif

}  // namespace

std::optional<std::string> libraryFileProblem(const std::filesystem::path& path) {
#if defined(_WIN32)
  // Backup semantics open a folder too, to be named as one.
  const Handle file(CreateFileW(path.c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (file.get() == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
      return "there is no such file";
    }
    return "it cannot be opened: " + lowerFirst(lastWindowsErrorText());
  }
  switch (GetFileType(file.get())) {
    case FILE_TYPE_DISK:
      break;
    case FILE_TYPE_CHAR:
      return "it is a device";
    case FILE_TYPE_PIPE:
      return "it is a pipe";
    default:
      return "it is no regular file";
  }
  BY_HANDLE_FILE_INFORMATION information;
  if (!GetFileInformationByHandle(file.get(), &information)) {
    return "its kind cannot be read: " + lowerFirst(lastWindowsErrorText());
  }
  if ((information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return "it is a folder";
  BlockReader reader([&file](std::uint64_t offset, std::size_t count, unsigned char* out) {
    while (count > 0) {
      OVERLAPPED at{};
      at.Offset = static_cast<DWORD>(offset);
      at.OffsetHigh = static_cast<DWORD>(offset >> 32);
      const DWORD chunk = count > 0x40000000 ? 0x40000000 : static_cast<DWORD>(count);
      DWORD got = 0;
      if (!ReadFile(file.get(), out, chunk, &got, &at) || got == 0) return false;
      offset += got;
      out += got;
      count -= got;
    }
    return true;
  });
  const std::uint64_t size =
      std::uint64_t{information.nFileSizeHigh} << 32 | information.nFileSizeLow;
  return peLibraryProblem(reader.bytes(size));
#else
  // Opened without blocking, so that a FIFO is named as one instead of waiting for a writer.
  const Descriptor file(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (file.get() < 0) {
    const int error = errno;
    struct stat status {};
    if (error == ENOENT || error == ENOTDIR) return "there is no such file";
    if (stat(path.c_str(), &status) == 0 && notRegular(status.st_mode)) {
      return notRegular(status.st_mode);
    }
    return "it cannot be opened: " + lowerFirst(errorText(error));
  }
  struct stat status {};
  if (fstat(file.get(), &status) != 0) {
    return "its kind cannot be read: " + lowerFirst(errorText(errno));
  }
  if (const char* kind = notRegular(status.st_mode)) return kind;
  BlockReader reader([&file](std::uint64_t offset, std::size_t count, unsigned char* out) {
    while (count > 0) {
      const ssize_t got = pread(file.get(), out, count, static_cast<off_t>(offset));
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return false;
      offset += static_cast<std::uint64_t>(got);
      out += got;
      count -= static_cast<std::size_t>(got);
    }
    return true;
  });
  return elfLibraryProblem(reader.bytes(static_cast<std::uint64_t>(status.st_size)));
#endif
}

}  // namespace testhost
