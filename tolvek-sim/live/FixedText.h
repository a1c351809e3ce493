// Text written into room reserved once, so that writing it allocates nothing: the rest is left out.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

namespace tolvek_sim {

/// Text written into room reserved once, so that writing it allocates nothing: what does
/// not fit is left out, and full() tells so. Takes testhost's JSON writers (append).
class FixedText {
 public:
  explicit FixedText(std::size_t capacity)
      : bytes_(std::make_unique<char[]>(capacity)), capacity_(capacity) {}

  /// Empties it, keeping the room.
  void clear() {
    size_ = 0;
    full_ = false;
  }
  /// Appends `size` bytes, or none when they do not fit.
  void append(const char* text, std::size_t size) {
    if (capacity_ - size_ < size) {
      full_ = true;
      return;
    }
    std::memcpy(bytes_.get() + size_, text, size);
    size_ += size;
  }
  void append(std::string_view text) { append(text.data(), text.size()); }
  void append(char c) { append(&c, 1); }

  std::string_view view() const { return {bytes_.get(), size_}; }
  std::size_t size() const { return size_; }
  /// Bytes left to write.
  std::size_t room() const { return capacity_ - size_; }
  /// True once something did not fit.
  bool full() const { return full_; }

 private:
  std::unique_ptr<char[]> bytes_;  ///< the room
  std::size_t capacity_;           ///< its bytes
  std::size_t size_ = 0;           ///< the bytes written
  bool full_ = false;              ///< something did not fit since clear()
};

}  // namespace tolvek_sim
