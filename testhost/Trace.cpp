#include "testhost/Trace.h"

#include <charconv>
#include <initializer_list>
#include <utility>

#include "testhost/JsonText.h"

namespace testhost {

namespace {

void appendInteger(std::string& out, std::int64_t number) {
  char text[24];
  const auto result = std::to_chars(text, text + sizeof text, number);
  out.append(text, result.ptr);
}

/// A JSON array of the numbers.
void appendIntegers(std::string& out, std::initializer_list<std::int64_t> numbers) {
  char separator = '[';
  for (const std::int64_t number : numbers) {
    out += std::exchange(separator, ',');
    appendInteger(out, number);
  }
  out += ']';
}

void appendFloats(std::string& out, std::initializer_list<float> numbers) {
  char separator = '[';
  for (const float number : numbers) {
    out += std::exchange(separator, ',');
    appendJsonNumber(out, number);
  }
  out += ']';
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

Trace::Record& Trace::Record::integer(std::string_view key, std::int64_t number) {
  appendInteger(startField(key), number);
  return *this;
}

Trace::Record& Trace::Record::field(std::string_view key, float number) {
  appendJsonNumber(startField(key), number);
  return *this;
}

Trace::Record& Trace::Record::field(std::string_view key, Vector v) {
  appendFloats(startField(key), {v.x, v.y, v.z});
  return *this;
}

Trace::Record& Trace::Record::field(std::string_view key, Vector2 v) {
  appendIntegers(startField(key), {v.x, v.y});
  return *this;
}

Trace::Record& Trace::Record::field(std::string_view key, Color c) {
  appendIntegers(startField(key), {c.red, c.green, c.blue, c.alpha});
  return *this;
}

}  // namespace testhost
