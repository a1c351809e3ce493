// A trace read back line by line as JSON records, and the calls to one operation among them.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "JsonValue.h"

namespace tolvek::test {

/// One line of a trace: the text as written and the object it holds.
struct TraceRecord {
  std::string line;  ///< the line, without its newline
  JsonValue value;   ///< the parsed object

  /// The host call it records, or "" for an event.
  std::string op() const { return text("op"); }
  /// The host event it records, or "" for a call (a call may have a field "event").
  std::string event() const { return value.find("op") ? "" : text("event"); }
  /// The number of ticks completed before it.
  double tick() const { return value.find("tick")->number(); }
  /// The field `key`; fails the test and gives null when the record lacks it.
  const JsonValue& field(std::string_view key) const {
    static const JsonValue kNull{nullptr};
    const JsonValue* found = value.find(key);
    EXPECT_TRUE(found) << "no \"" << key << "\" in " << line;
    return found ? *found : kNull;
  }

 private:
  std::string text(std::string_view key) const {
    const JsonValue* found = value.find(key);
    return found && found->isString() ? found->string() : "";
  }
};

/// Every line of a trace, parsed. A line that is not a JSON object with a number "tick"
/// fails the test and is left out.
inline std::vector<TraceRecord> traceRecords(std::string_view text) {
  std::vector<TraceRecord> records;
  std::istringstream lines{std::string(text)};
  for (std::string line; std::getline(lines, line);) {
    std::optional<JsonValue> value = JsonReader::parse(line);
    const bool record =
        value && value->object() && value->find("tick") && value->find("tick")->isNumber();
    EXPECT_TRUE(record) << "not a trace record: " << line;
    if (record) records.push_back({line, std::move(*value)});
  }
  return records;
}

/// The records of the calls to `op`, in order.
inline std::vector<TraceRecord> callsTo(const std::vector<TraceRecord>& records,
                                        std::string_view op) {
  std::vector<TraceRecord> calls;
  for (const TraceRecord& record : records) {
    if (record.op() == op) calls.push_back(record);
  }
  return calls;
}

}  // namespace tolvek::test
