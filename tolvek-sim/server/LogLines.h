#pragma once

#include <functional>
#include <ostream>
#include <streambuf>
#include <string>

namespace tolvek_sim {

/// The log of a live session: what is written goes on to `out` as it is, and each whole
/// line is also handed to the listener, for the pages.
class LogLines final : private std::streambuf {
 public:
  /// Writes through to `out`, which must outlive it.
  explicit LogLines(std::ostream& out) : out_(out), stream_(this) {}
  LogLines(const LogLines&) = delete;
  LogLines& operator=(const LogLines&) = delete;

  /// The stream to log to.
  std::ostream& stream() { return stream_; }
  /// Called with each line, without its end, from now on; empty calls none.
  void setListener(std::function<void(const std::string&)> listener) {
    listener_ = std::move(listener);
  }

 private:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* text, std::streamsize count) override;
  int sync() override;

  std::ostream& out_;                                 ///< where the log goes on
  std::ostream stream_;                               ///< writes through this buffer
  std::function<void(const std::string&)> listener_;  ///< told of each whole line
  std::string line_;                                  ///< the line being written
};

}  // namespace tolvek_sim
