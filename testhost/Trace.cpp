// Trace records written from fixed-size copies of their names and keys, only the values converted.
#include "testhost/Trace.h"

#include <algorithm>
#include <cstring>

#include "support/JsonText.h"
#include "support/NumberText.h"

namespace testhost {

namespace {

/// What follows the tick in a record: `"op":"NAME"` or `"event":"NAME"`.
struct RecordStart {
  // The longest start, that of GetGameEventAsServer, takes 27 characters: 6 before the name, 20
  // for it and the closing quote.
  std::array<char, 32> text{};  ///< padded, so that it is always copied whole
  std::size_t size = 0;
};

// Built in the order of kTraceNames, so one index serves the name, its start and its bit in
// `kept_`. Being constexpr, a name too long for `text` stops the build instead of writing past the
// array.
constexpr std::array<RecordStart, kTraceNames.size()> kRecordStarts = [] {
  std::array<RecordStart, kTraceNames.size()> starts{};
  for (std::size_t i = 0; i < kTraceNames.size(); ++i) {
    const std::string_view kind = i < kFirstTraceEvent ? "\"op\":\"" : "\"event\":\"";
    RecordStart& start = starts[i];
    for (const char c : kind) start.text[start.size++] = c;
    for (const char c : kTraceNames[i]) start.text[start.size++] = c;
    start.text[start.size++] = '"';
  }
  return starts;
}();

std::string everyName() {
  std::string names;
  for (const std::string_view name : kTraceNames) {
    if (!names.empty()) names += ", ";
    names += name;
  }
  return names;
}

/// Writes a JSON array of the integers at `at` and returns its end.
template <typename Integer, std::size_t N>
char* writeIntegers(char* at, const Integer (&numbers)[N]) {
  char separator = '[';
  for (const Integer number : numbers) {
    *at++ = separator;
    separator = ',';
    at = support::writeJsonInteger(at, number);
  }
  *at++ = ']';
  return at;
}

}  // namespace

// Without a first setTick, records made before any tick would lack their opening brace and "tick"
// field.
Trace::Trace(std::ostream& out) : buffer_(out) { setTick(0); }

// Converts the tick once here, so that each record only copies the result. The longest text is 29
// characters: 8 for the start, 20 for the lowest 64-bit integer and the comma.
void Trace::setTick(std::int64_t tick) {
  constexpr std::string_view kStart = "{\"tick\":";
  char* at = std::copy(kStart.begin(), kStart.end(), tickText_.data());
  at = support::writeJsonInteger(at, tick);
  *at++ = ',';
  tickLength_ = static_cast<std::size_t>(at - tickText_.data());
}

bool Trace::keepOnly(std::string_view names, std::string& error) {
  // Gathered apart from `kept_`, which changes only once the whole list has proved valid.
  std::uint64_t kept = 0;
  while (true) {
    const std::size_t comma = names.find(',');
    const std::string_view name = support::trimmedBlanks(names.substr(0, comma));
    // An empty list, a doubled comma and a trailing comma all end up here.
    if (name.empty()) {
      error = "an empty name in the list; it takes names such as SetVelocity,DrawLine,line";
      return false;
    }
    const auto found = std::find(kTraceNames.begin(), kTraceNames.end(), name);
    if (found == kTraceNames.end()) {
      error = "there is no operation or event \"" + support::abbreviated(name) +
              "\" in the trace; it has " + everyName();
      return false;
    }
    // "DrawLine,line" sets bits 24 and 26; a repeated name changes nothing. The mask has room for
    // 64 names at most.
    kept |= std::uint64_t{1} << (found - kTraceNames.begin());
    if (comma == std::string_view::npos) break;
    names.remove_prefix(comma + 1);
  }
  kept_ = kept;
  return true;
}

Trace::Record Trace::call(Op op) { return start(op.index()); }

Trace::Record Trace::event(Event kind) { return start(kind.index()); }

// Leaves the object open after its name: the fields each bring their own leading comma, and the
// record's destructor adds the closing brace.
Trace::Record Trace::start(std::size_t index) {
  if ((kept_ >> index & 1) == 0) return Record(nullptr);
  const RecordStart& start = kRecordStarts[index];
  // Room for both arrays in full, not just their used lengths, since the copies write the padding
  // too. At tick 7 the first copy writes 32 bytes but counts 10, and the second overwrites the
  // rest.
  buffer_.reserve(tickText_.size() + start.text.size());
  // Each text is copied whole, in one fixed-size copy, and then cut to its length.
  std::memcpy(buffer_.next(), tickText_.data(), tickText_.size());
  buffer_.setNext(buffer_.next() + tickLength_);
  std::memcpy(buffer_.next(), start.text.data(), start.text.size());
  buffer_.setNext(buffer_.next() + start.size);
  return Record(&buffer_);
}

Trace::Record::~Record() {
  if (buffer_ == nullptr) return;
  // Ends the line even when no field was added. Copying is deleted, so one record cannot be closed
  // twice.
  buffer_->reserve(2);
  buffer_->put("}\n", 2);
}

// Callers must have checked that `buffer_` is not null. The reservation counts the key's padding,
// so at least `valueSize` bytes remain after the key's real end.
void Trace::Record::startField(Key key, std::size_t valueSize) {
  buffer_->reserve(key.text().size() + valueSize);
  std::memcpy(buffer_->next(), key.text().data(), key.text().size());
  buffer_->setNext(buffer_->next() + key.size());
}

Trace::Record& Trace::Record::field(Key key, std::string_view text) {
  if (buffer_ == nullptr) return *this;
  // The text has no fixed longest length, so only the key's room is reserved here.
  startField(key, 0);
  support::appendJsonString(*buffer_, text);
  return *this;
}

Trace::Record& Trace::Record::field(Key key, bool flag) {
  if (buffer_ == nullptr) return *this;
  startField(key, 5);
  if (flag) {
    buffer_->put("true", 4);
  } else {
    buffer_->put("false", 5);
  }
  return *this;
}

Trace::Record& Trace::Record::integer(Key key, std::int64_t number) {
  if (buffer_ == nullptr) return *this;
  startField(key, support::kMaxJsonIntegerLength);
  buffer_->setNext(support::writeJsonInteger(buffer_->next(), number));
  return *this;
}

Trace::Record& Trace::Record::field(Key key, float number) {
  if (buffer_ == nullptr) return *this;
  startField(key, support::kMaxJsonNumberLength);
  buffer_->setNext(support::writeJsonNumber(buffer_->next(), number));
  return *this;
}

Trace::Record& Trace::Record::field(Key key, Vector v) {
  if (buffer_ == nullptr) return *this;
  // Three numbers, each with the bracket or comma before it, and the closing bracket.
  startField(key, 3 * (support::kMaxJsonNumberLength + 1) + 1);
  char* at = buffer_->next();
  *at++ = '[';
  at = support::writeJsonNumber(at, v.x);
  *at++ = ',';
  at = support::writeJsonNumber(at, v.y);
  *at++ = ',';
  at = support::writeJsonNumber(at, v.z);
  *at++ = ']';
  buffer_->setNext(at);
  return *this;
}

Trace::Record& Trace::Record::field(Key key, Vector2 v) {
  if (buffer_ == nullptr) return *this;
  startField(key, 2 * (support::kMaxJsonIntegerLength + 1) + 1);
  buffer_->setNext(writeIntegers(buffer_->next(), {v.x, v.y}));
  return *this;
}

Trace::Record& Trace::Record::field(Key key, Color c) {
  if (buffer_ == nullptr) return *this;
  startField(key, 4 * (support::kMaxJsonIntegerLength + 1) + 1);
  buffer_->setNext(writeIntegers(buffer_->next(), {c.red, c.green, c.blue, c.alpha}));
  return *this;
}

}  // namespace testhost
