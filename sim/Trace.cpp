/*
 * Builds trace records as lines of JSON text, each an object that begins with the tick. Creating a
 * record starts the line, its field methods append to it and return the same record for chaining,
 * and its destructor closes the object and writes it out. The text lives in the trace's one
 * buffer, so a record must be gone before the next one starts.
 */
#include "sim/Trace.h"

#include <charconv>

#include "sim/JsonText.h"

namespace sim {

namespace {

// 24 characters hold any 64-bit integer, since the longest, -9223372036854775808, takes 20; the
// conversion therefore needs no error check.
void appendInteger(std::string& out, std::int64_t number) {
  char text[24];
  const auto result = std::to_chars(text, text + sizeof text, number);
  out.append(text, result.ptr);
}

}  // namespace

Trace::Record Trace::call(std::string_view op) { return Record(*this, "op", op); }

Trace::Record Trace::event(std::string_view kind) { return Record(*this, "event", kind); }

Trace::Record::Record(Trace& trace, std::string_view kindKey, std::string_view kind)
    : trace_(trace) {
  std::string& line = trace_.line_;
  line.assign("{\"tick\":");
  appendInteger(line, trace_.tick_);
  field(kindKey, kind);
}

Trace::Record::~Record() {
  std::string& line = trace_.line_;
  line += "}\n";
  trace_.out_.write(line.data(), static_cast<std::streamsize>(line.size()));
}

// The comma needs no test for a first field, because the constructor has already put the tick in
// the line.
std::string& Trace::Record::startField(std::string_view key) {
  std::string& line = trace_.line_;
  line += ',';
  appendJsonString(line, key);
  line += ':';
  return line;
}

Trace::Record& Trace::Record::field(std::string_view key, std::string_view text) {
  appendJsonString(startField(key), text);
  return *this;
}

Trace::Record& Trace::Record::field(std::string_view key, bool flag) {
  startField(key) += flag ? "true" : "false";
  return *this;
}

// Has its own name because an int passed to field would fit the bool and float overloads equally
// well and not compile.
Trace::Record& Trace::Record::integer(std::string_view key, std::int64_t number) {
  appendInteger(startField(key), number);
  return *this;
}

Trace::Record& Trace::Record::field(std::string_view key, float number) {
  appendJsonNumber(startField(key), number);
  return *this;
}

Trace::Record& Trace::Record::field(std::string_view key, Vector v) {
  std::string& line = startField(key);
  line += '[';
  appendJsonNumber(line, v.x);
  line += ',';
  appendJsonNumber(line, v.y);
  line += ',';
  appendJsonNumber(line, v.z);
  line += ']';
  return *this;
}

Trace::Record& Trace::Record::field(std::string_view key, Vector2 v) {
  std::string& line = startField(key);
  line += '[';
  appendInteger(line, v.x);
  line += ',';
  appendInteger(line, v.y);
  line += ']';
  return *this;
}

Trace::Record& Trace::Record::field(std::string_view key, Color c) {
  std::string& line = startField(key);
  line += '[';
  appendInteger(line, c.red);
  line += ',';
  appendInteger(line, c.green);
  line += ',';
  appendInteger(line, c.blue);
  line += ',';
  appendInteger(line, c.alpha);
  line += ']';
  return *this;
}

}  // namespace sim
