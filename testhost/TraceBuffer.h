// Bytes on their way to a stream, gathered so that the stream gets a few large writes.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <ostream>

namespace testhost {

/// Bytes on their way to a stream, gathered so that the stream gets one write per
/// kCapacity bytes rather than one per line. Writes what it holds when it fills up, when
/// flushed and when destroyed; the bytes reach the stream unchanged and in order.
class TraceBuffer {
 public:
  static constexpr std::size_t kCapacity = 64 * 1024;

  /// Writes to `out`, which must outlive the buffer.
  explicit TraceBuffer(std::ostream& out);
  ~TraceBuffer();
  TraceBuffer(const TraceBuffer&) = delete;
  TraceBuffer& operator=(const TraceBuffer&) = delete;

  /// Makes sure the next `size` bytes (at most kCapacity) fit, for writing them at next().
  void reserve(std::size_t size) {
    if (static_cast<std::size_t>(end_ - next_) < size) writeOut();
  }
  /// Where the next byte goes. After writing bytes there, within the room reserved, give
  /// their end to setNext.
  char* next() { return next_; }
  void setNext(char* next) { next_ = next; }
  /// Copies `size` bytes within the room reserved.
  void put(const char* text, std::size_t size) {
    std::memcpy(next_, text, size);
    next_ += size;
  }

  /// Appends any number of bytes.
  void append(const char* text, std::size_t size);

  /// Writes what it holds to the stream and flushes the stream.
  void flush();

 private:
  /// Writes what it holds to the stream, leaving it empty.
  void writeOut();

  std::ostream& out_;
  std::unique_ptr<char[]> bytes_;
  char* next_;       ///< just past the bytes held
  char* const end_;  ///< just past the room
};

}  // namespace testhost
