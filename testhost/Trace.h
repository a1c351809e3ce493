// The trace of a session: one JSON line for every call a plug-in makes to the host and every event.
#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include "host/Vector.h"
#include "host/Vector2.h"
#include "testhost/Color.h"
#include "testhost/TraceBuffer.h"

namespace testhost {

/// The name of every host operation whose calls the trace records, then of every host
/// event it records: what the records' "op" and "event" hold.
inline constexpr std::array<std::string_view, 32> kTraceNames{
    // the console
    "registerCvar", "addOnValueChanged", "registerNotifier", "getCvar", "getIntValue",
    "getFloatValue", "getBoolValue", "getStringValue",
    // the game
    "IsInFreeplay", "GetGameEventAsServer", "GetGameCar", "GetGameBalls", "Get", "IsNull",
    "GetLocation", "GetVelocity", "SetVelocity", "RegisterDrawable", "UnregisterDrawables",
    "HookEvent", "UnhookEvent",
    // the canvas
    "GetSize", "SetColor", "Project", "DrawLine",
    // the host's events
    "load", "line", "hook", "frame", "error", "notice", "unload"};
/// Where the events start in kTraceNames.
inline constexpr std::size_t kFirstTraceEvent = 25;

/// The trace of a session: one JSON object per line for every call a plug-in makes to a host
/// operation, in the order made, and for every host event. Each object starts with "tick",
/// the number of ticks completed before it, then "op" (a call) or "event" (a host event),
/// then the record's fields. Lines are gathered and reach the stream in large writes: all
/// of them once the trace is flushed or destroyed.
///
/// Names and keys are known when the program is compiled, so each is written as one
/// fixed-size copy of its text; only the values are converted as they come.
class Trace {
 public:
  class Record;
  template <bool IsEvent>
  class Name;
  /// An operation's name from kTraceNames, found there when the program is compiled.
  using Op = Name<false>;
  /// An event's name from kTraceNames, found there when the program is compiled.
  using Event = Name<true>;
  class Key;

  /// Writes to `out`, which must outlive the trace.
  explicit Trace(std::ostream& out);

  /// The number of ticks completed, stamped on every later record.
  void setTick(std::int64_t tick);

  /// Keeps only the records of the operations and events named in `names`, a comma list
  /// such as "SetVelocity,DrawLine,line"; until then every record is kept. False, with
  /// `error` saying why and the choice unchanged, when a name is empty or unknown.
  bool keepOnly(std::string_view names, std::string& error);

  /// A record of a call to the host operation `op`; written when the record is destroyed.
  Record call(Op op);
  /// A record of a host event; written when the record is destroyed.
  Record event(Event kind);

  /// Hands every record so far to the stream and flushes it.
  void flush() { buffer_.flush(); }

 private:
  /// Starts the record of kTraceNames[index], unless it is not kept.
  Record start(std::size_t index);

  TraceBuffer buffer_;
  std::uint64_t kept_ = ~std::uint64_t{0};  ///< bit i: records of kTraceNames[i] are kept
  /// `{"tick":N,` for the current tick, in a fixed-size array that is always copied whole.
  std::array<char, 32> tickText_{};
  std::size_t tickLength_ = 0;
};

template <bool IsEvent>
class Trace::Name {
 public:
  /// Compiles only for a name in the right part of kTraceNames.
  consteval Name(const char* name) {
    const std::size_t first = IsEvent ? kFirstTraceEvent : 0;
    const std::size_t last = IsEvent ? kTraceNames.size() : kFirstTraceEvent;
    std::size_t index = first;
    while (index < last && kTraceNames[index] != name) ++index;
    if (index == last) nameMissingFromTheTraceNames();
    index_ = static_cast<std::uint8_t>(index);
  }

  std::size_t index() const { return index_; }

 private:
  /// Not constant, so that a name that is not listed fails to compile here.
  static void nameMissingFromTheTraceNames() {}

  std::uint8_t index_ = 0;
};

/// A field's key: at most 11 letters, checked when the program is compiled, held as the
/// text `,"key":` that starts its field.
class Trace::Key {
 public:
  static constexpr std::size_t kMaxLength = 11;

  consteval Key(const char* key) {
    const std::string_view letters(key);
    if (letters.empty() || letters.size() > kMaxLength) keyIsNotOneToElevenLetters();
    std::size_t at = 0;
    text_[at++] = ',';
    text_[at++] = '"';
    for (const char c : letters) {
      if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) keyIsNotOneToElevenLetters();
      text_[at++] = c;
    }
    text_[at++] = '"';
    text_[at++] = ':';
    size_ = static_cast<std::uint8_t>(at);
  }

  /// `,"key":`, padded so that it is always copied whole.
  const std::array<char, kMaxLength + 4>& text() const { return text_; }
  std::size_t size() const { return size_; }

 private:
  /// Not constant, so that a key of another form fails to compile here.
  static void keyIsNotOneToElevenLetters() {}

  std::array<char, kMaxLength + 4> text_{};
  std::uint8_t size_ = 0;
};

/// One line of the trace, written field by field into the trace's buffer and ended when it
/// goes out of scope, at the end of the statement that made it. A record that the trace
/// does not keep writes nothing.
class Trace::Record {
 public:
  Record(const Record&) = delete;
  Record& operator=(const Record&) = delete;
  ~Record();

  Record& field(Key key, std::string_view text);
  Record& field(Key key, const char* text) { return field(key, std::string_view(text)); }
  Record& field(Key key, bool flag);
  template <std::integral Integer>
  requires(!std::same_as<Integer, bool>) Record& field(Key key, Integer number) {
    return integer(key, static_cast<std::int64_t>(number));
  }
  Record& field(Key key, float number);
  Record& field(Key key, Vector v);
  Record& field(Key key, Vector2 v);
  Record& field(Key key, Color c);

 private:
  friend class Trace;
  /// A record written to `buffer`; null writes nothing.
  explicit Record(TraceBuffer* buffer) : buffer_(buffer) {}

  Record& integer(Key key, std::int64_t number);
  /// Writes the key, with room for `valueSize` more bytes after it.
  void startField(Key key, std::size_t valueSize);

  TraceBuffer* buffer_;
};

}  // namespace testhost
