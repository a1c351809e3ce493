// The system's file descriptors and processes, alike on Linux and Windows, errors left in errno.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string_view>

namespace tolvek_sim {

/// How openForWriting opens a file.
enum class OpenMode {
  Existing,   ///< only a file that is there, as it is: a device, a pipe
  Emptied,    ///< created when absent, emptied when present
  CreateNew,  ///< created, failing with EEXIST when something is there
};

// The system's file descriptors, alike on Linux and on Windows (where the C runtime keeps
// them). Each call that fails leaves the reason in errno.

/// The bytes that a stream over a descriptor (InputFile, OutputFile) holds between two calls
/// of the system.
constexpr std::size_t kFileBufferBytes = 1 << 16;

/// A descriptor of `path` open for writing, or -1. A file it creates gets the permission
/// bits `permissions` less the creation mask (on Windows: writable).
int openForWriting(const std::filesystem::path& path, OpenMode mode, unsigned permissions = 0666);
/// One read of at most `size` bytes into `buffer`: the bytes read, 0 at the end, or -1.
long readSome(int descriptor, char* buffer, std::size_t size);
/// One write of as much of `text` as the system takes: the bytes written, or -1.
long writeSome(int descriptor, std::string_view text);
/// Writes all of `text`, as many calls as writeSome takes.
bool writeAll(int descriptor, std::string_view text);
/// Waits until what was written is on the disk.
bool flushToDisk(int descriptor);
bool closeDescriptor(int descriptor);
/// True when `descriptor` is open.
bool descriptorOpen(int descriptor);
/// Opens the system's empty device (/dev/null, NUL), for reading when `descriptor` is 0 and
/// for writing otherwise: the lowest descriptor free, or -1.
int openEmptyDevice(int descriptor);
/// Removes a file, quietly: a file already gone is fine.
void removeFile(const std::filesystem::path& path);
/// This process's id.
int processId();
/// True when a process with the id `process` runs, or may: one that cannot be looked at
/// counts as running.
bool processRunning(int process);

}  // namespace tolvek_sim
