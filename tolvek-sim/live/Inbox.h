// What reaches a live session from outside its thread: pages' sockets and messages, typed lines.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>

namespace tolvek_sim {

/// A connection of a page, numbered from 1 in the order they opened.
using ConnectionId = std::uint64_t;

/// What reaches a live session from outside its thread.
struct Incoming {
  enum class Kind {
    Opened,     ///< a page's socket opened
    Message,    ///< a page sent `text`
    Closed,     ///< a page's socket closed
    Problem,    ///< something malformed reached the server: `text` says what, `topic` its kind
    TypedLine,  ///< the terminal gave the line `text`
    TypedEnd,   ///< the terminal's lines ended
  };
  Kind kind;                    ///< what came
  ConnectionId connection = 0;  ///< the page, for Opened, Message and Closed
  std::string text;             ///< the message, the line, or what was malformed
  std::string topic;            ///< for Problem: what kind of thing was malformed, logged once each
};

/// The bounded queue from the I/O thread and the terminal's reader to the session's thread.
/// Messages beyond kCapacity are refused, so that a page that sends faster than the
/// session runs them gets told instead of growing the queue; the other kinds always go in.
class Inbox {
 public:
  /// The most messages that wait.
  static constexpr std::size_t kCapacity = 256;

  /// Adds `item`; false when it is a message and kCapacity messages wait already.
  bool push(Incoming item);
  /// The oldest item, or nothing.
  std::optional<Incoming> take();
  /// Waits until an item is there or `deadline` passes.
  void waitUntil(std::chrono::steady_clock::time_point deadline);

 private:
  std::mutex mutex_;               ///< guards items_ and messages_
  std::condition_variable ready_;  ///< told of each item put in
  std::deque<Incoming> items_;     ///< in the order they came
  std::size_t messages_ = 0;       ///< the items that are messages
};

}  // namespace tolvek_sim
