// The session's messages built as JSON one by one: hello, log, settings, state.
#include "tolvek-sim/live/SessionMessages.h"

#include <charconv>

#include "support/JsonText.h"
#include "tolvek-sim/commands/CommandDefinitions.h"
#include "tolvek-sim/commands/SettingControl.h"
#include "tolvek-sim/physics/BallPhysics.h"
#include "tolvek-sim/physics/RoomLines.h"

namespace tolvek_sim {

namespace {

/// Builds one message in a string.
class Json {
 public:
  // Appends the text as it stands, neither escaped nor set off by a comma, so the caller must pass
  // JSON that fits at that place.
  Json& raw(std::string_view text) {
    out_ += text;
    return *this;
  }
  Json& text(std::string_view value) {
    support::appendJsonString(out_, value);
    return *this;
  }
  Json& key(std::string_view name) {
    // The last character written tells whether a comma is due: none after an opening bracket, one
    // after a value. A bracket within a string cannot mislead this, because the string's closing
    // quote follows it.
    if (!out_.ends_with('{') && !out_.ends_with('[')) out_ += ',';
    text(name);
    out_ += ':';
    return *this;
  }
  Json& number(double value) {
    char digits[32];
    // Without a format, to_chars writes the shortest digits that read back as the same double. A
    // finite value takes at most 24 characters, so the 32 here are enough.
    out_.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
    return *this;
  }
  Json& floatNumber(float value) {
    char digits[support::kMaxJsonNumberLength];
    const char* end = support::writeJsonNumber(digits, value);
    // A value the writer gives no text for becomes null, so that the key before it still has a
    // value and the message stays JSON.
    if (end == nullptr) return raw("null");
    out_.append(digits, static_cast<std::size_t>(end - digits));
    return *this;
  }
  Json& integer(std::int64_t value) {
    out_ += std::to_string(value);
    return *this;
  }
  Json& boolean(bool value) { return raw(value ? "true" : "false"); }
  /// A comma before the next item of a list, unless it is the first.
  Json& item() {
    if (!out_.ends_with('[')) out_ += ',';
    return *this;
  }
  /// A list of JSON values, each written as it is.
  Json& values(const auto& list) {
    raw("[");
    for (const auto& value : list) item().raw(value);
    return raw("]");
  }
  Json& texts(const auto& values) {
    raw("[");
    for (const auto& value : values) item().text(value);
    return raw("]");
  }
  // Moves the text out, so a builder serves for one message.
  std::string take() { return std::move(out_); }

 private:
  std::string out_;
};

// Used by both helloMessage and stateMessage, so a field added here reaches the page in its first
// message and in each later state.
void writeState(Json& json, const LiveState& state) {
  json.raw("{");
  json.key("paused").boolean(state.paused);
  json.key("speed").number(state.speed);
  json.key("tick").integer(state.tick);
  json.key("behind").boolean(state.behind);
  json.key("ticksPerSecond").number(state.ticksPerSecond);
  json.key("pages").integer(static_cast<std::int64_t>(state.pages));
  json.key("ended").boolean(state.ended);
  json.key("ticksLeft").integer(state.ticksLeft);
  json.raw("}");
}

// Writes one flat list, seven numbers a line: the six coordinates of its two ends, then its kind.
// Line n therefore starts at index 7 * n, and a reader must step by seven; another number added
// here changes that step.
void writeRoom(Json& json, WorldShape shape) {
  json.raw("[");
  for (const RoomLine& line : roomLines(shape)) {
    for (const float value :
         {line.from.x, line.from.y, line.from.z, line.to.x, line.to.y, line.to.z}) {
      json.item().floatNumber(value);
    }
    json.item().integer(static_cast<int>(line.kind));
  }
  json.raw("]");
}

}  // namespace

std::string helloMessage(const Hello& hello) {
  Json json;
  json.raw("{\"type\":\"hello\"");
  json.key("plugin").text(hello.plugin);
  json.key("placeCommand").text(kPlaceCommand);
  // Written raw because it is JSON already. An empty scene would leave the key without a value and
  // break the whole message.
  json.key("scene").raw(hello.scene);
  json.key("clock").raw("{");
  json.key("ticksPerSecond").floatNumber(BallPhysics::kTicksPerSecond);
  json.key("slowest").number(kSlowestSpeed);
  json.key("fastest").number(kFastestSpeed);
  json.raw("}");
  json.key("settings").raw("[");
  // The console, like the log further down, is held by pointer and used without a check, so both
  // must be set and stay alive during the call.
  for (const testhost::Setting& setting : hello.console->settings()) {
    json.item().raw("{");
    json.key("name").text(setting.name);
    json.key("value").text(setting.value);
    json.key("default").text(setting.defaultValue);
    json.key("description").text(setting.description);
    json.key("min");
    // A missing bound is sent as null rather than as a number, so the page can tell no minimum
    // from a minimum of 0.
    setting.hasMin ? json.floatNumber(setting.min) : json.raw("null");
    json.key("max");
    setting.hasMax ? json.floatNumber(setting.max) : json.raw("null");
    json.key("numeric").boolean(setting.numeric());
    json.key("control").text(controlName(settingControl(setting)));
    json.key("choices").texts(settingChoices(setting));
    json.key("simulator").boolean(setting.host);
    json.key("saved").boolean(setting.save);
    json.raw("}");
  }
  json.raw("]");
  json.key("commands").raw("[");
  for (const testhost::Command& command : hello.console->commands()) {
    json.item().raw("{");
    json.key("name").text(command.name);
    json.key("description").text(command.description);
    json.raw("}");
  }
  json.raw("]");
  json.key("room").raw("{");
  json.key("room");
  writeRoom(json, WorldShape::Room);
  json.key("arena");
  writeRoom(json, WorldShape::Arena);
  json.key("open");
  writeRoom(json, WorldShape::Open);
  json.raw("}");
  // The events are JSON objects already; texts() would turn each into a quoted string.
  json.key("log").values(*hello.log);
  json.key("state");
  writeState(json, hello.state);
  json.raw("}");
  return json.take();
}

std::string logMessage(const std::vector<std::string>& events) {
  Json json;
  // The events {"a":1} and {"b":2} give {"type":"log","events":[{"a":1},{"b":2}]}, and an empty
  // list gives "events":[].
  json.raw("{\"type\":\"log\"").key("events").values(events).raw("}");
  return json.take();
}

std::string settingMessage(std::string_view name, std::string_view value) {
  Json json;
  // The value is sent as a string even for a numeric setting: 600 goes out as "600", just as in
  // helloMessage's settings.
  json.raw("{\"type\":\"setting\"").key("name").text(name).key("value").text(value).raw("}");
  return json.take();
}

std::string stateMessage(const LiveState& state) {
  Json json;
  json.raw("{\"type\":\"state\"").key("state");
  writeState(json, state);
  json.raw("}");
  return json.take();
}

std::string errorMessage(std::string_view message) {
  Json json;
  json.raw("{\"type\":\"error\"").key("message").text(message).raw("}");
  return json.take();
}

std::string completionMessage(std::string_view line, const Completion& completion) {
  Json json;
  json.raw("{\"type\":\"completion\"");
  // The line asked about goes back with its answer, so the page can tell which text the completion
  // belongs to.
  json.key("line").text(line);
  json.key("start").integer(static_cast<std::int64_t>(completion.start));
  json.key("replacement").text(completion.replacement);
  json.key("choices").texts(completion.choices);
  json.raw("}");
  return json.take();
}

std::string replayMessage(std::string_view url, std::size_t bytes) {
  Json json;
  json.raw("{\"type\":\"replay\"").key("url").text(url);
  // The last field closes the object in the same chain; integer() takes a signed 64-bit value,
  // hence the cast from size_t.
  json.key("bytes").integer(static_cast<std::int64_t>(bytes)).raw("}");
  return json.take();
}

}  // namespace tolvek_sim
