#pragma once

#include <concepts>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include "host/Vector.h"
#include "host/Vector2.h"
#include "testhost/Color.h"

namespace testhost {

/// The trace of a session: one JSON object per line for every call a plug-in makes to a host
/// operation, in the order made, and for every host event. Each object starts with "tick",
/// the number of ticks completed before it, then "op" (a call) or "event" (a host event),
/// then the record's fields.
class Trace {
 public:
  class Record;

  /// Writes to `out`, which must outlive the trace.
  explicit Trace(std::ostream& out) : out_(out) {}

  /// The number of ticks completed, stamped on every later record.
  void setTick(std::int64_t tick) { tick_ = tick; }

  /// A record of a call to the host operation `op`; written when the record is destroyed.
  Record call(std::string_view op);
  /// A record of a host event; written when the record is destroyed.
  Record event(std::string_view kind);

 private:
  std::ostream& out_;
  std::int64_t tick_ = 0;
  std::string line_;  ///< the record being built; kept to reuse its storage
};

/// One line of the trace, built field by field and written when it goes out of scope, at
/// the end of the statement that made it.
class Trace::Record {
 public:
  Record(Trace& trace, std::string_view kindKey, std::string_view kind);
  Record(const Record&) = delete;
  Record& operator=(const Record&) = delete;
  ~Record();

  Record& field(std::string_view key, std::string_view text);
  Record& field(std::string_view key, const char* text) {
    return field(key, std::string_view(text));
  }
  Record& field(std::string_view key, bool flag);
  template <std::integral Integer>
  requires(!std::same_as<Integer, bool>) Record& field(std::string_view key, Integer number) {
    return integer(key, static_cast<std::int64_t>(number));
  }
  Record& field(std::string_view key, float number);
  Record& field(std::string_view key, Vector v);
  Record& field(std::string_view key, Vector2 v);
  Record& field(std::string_view key, Color c);

 private:
  Record& integer(std::string_view key, std::int64_t number);
  std::string& startField(std::string_view key);

  Trace& trace_;
};

}  // namespace testhost
