// A page's message read as one flat JSON object, its fields taken from the parser's events and
// each error told in the session's own words.
#include "tolvek-sim/live/PageMessage.h"

#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>

#include "tolvek-sim/live/JsonErrorPlace.h"

namespace tolvek_sim {

namespace {

using nlohmann::json;

/// The id of nlohmann-json's error for a number too large to hold (out_of_range.406): its
/// ids are part of its interface, where its words are not.
constexpr int kNumberOverflow = 406;

/// The words a page is told of an error in a string.
std::string_view stringReason(JsonErrorPlace::Kind kind) {
  using Kind = JsonErrorPlace::Kind;
  switch (kind) {
    case Kind::StringNotClosed:
      return "a string is not closed";
    case Kind::ControlCharacter:
      return "a string holds a control character; escape it";
    case Kind::UnknownEscape:
      return "a string holds an unknown escape";
    case Kind::ShortUnicodeEscape:
      return "a \\u escape needs four hexadecimal digits";
    case Kind::HalfSurrogatePair:
      return "a string holds half of a UTF-16 pair";
    case Kind::NotUtf8:
      return "a string holds bytes that are not UTF-8";
    case Kind::BetweenValues:
      break;
  }
  return {};
}

/// Takes the parser's events for one object whose values are strings, numbers, booleans or
/// nulls. Anything nested is refused as it opens, so that the parser never holds more than
/// the one object, whatever the message nests.
class FieldsReader {
 public:
  /// Reads `text`, which outlives the reader.
  explicit FieldsReader(std::string_view text) : text_(text) {}

  /// Each field's text, or nothing for a value that is no string.
  using Fields = std::map<std::string, std::optional<std::string>, std::less<>>;

  const Fields& fields() const { return fields_; }
  const std::string& error() const { return error_; }

  bool null() { return field(std::nullopt); }
  bool boolean(bool) { return field(std::nullopt); }
  bool number_integer(json::number_integer_t) { return field(std::nullopt); }
  bool number_unsigned(json::number_unsigned_t) { return field(std::nullopt); }
  bool number_float(json::number_float_t, const json::string_t&) { return field(std::nullopt); }
  bool string(json::string_t& text) { return field(std::move(text)); }
  bool binary(json::binary_t&) { return fail("a message is text"); }
  bool start_object(std::size_t) {
    if (place_ != Place::BeforeObject) return nested();
    place_ = Place::InObject;
    last_ = Last::Opening;
    return true;
  }
  bool key(json::string_t& name) {
    key_ = std::move(name);
    last_ = Last::Key;
    return true;
  }
  bool end_object() {
    place_ = Place::AfterObject;
    return true;
  }
  bool start_array(std::size_t) { return nested(); }
  bool end_array() { return nested(); }
  bool parse_error(std::size_t position, const std::string&, const json::exception& problem) {
    if (place_ == Place::BeforeObject) return notAnObject();
    if (place_ == Place::AfterObject) return fail("the message goes on after its object");
    if (problem.id == kNumberOverflow) return fail("a number is too large");
    const JsonErrorPlace at = jsonErrorPlace(text_, position);
    if (at.kind != JsonErrorPlace::Kind::BetweenValues) return fail(stringReason(at.kind));
    return fail(expected(at.lastMark));
  }

 private:
  /// Where in the message the parser is.
  enum class Place { BeforeObject, InObject, AfterObject };
  /// What the object's last event was: its opening, a field's name or a field's value.
  enum class Last { Opening, Key, Value };

  /// What the object needed where the parser stopped, after the last '{', ':' or ',' `mark`.
  std::string_view expected(char mark) const {
    if (last_ == Last::Key) {
      return mark == ':' ? "a field's value is not JSON" : "a field's name needs a colon after it";
    }
    if (last_ == Last::Value && mark != ',') return "fields need a comma between them";
    return "a field needs a quoted name";
  }

  bool field(std::optional<std::string> text) {
    if (place_ != Place::InObject) return notAnObject();
    if (!fields_.emplace(std::move(key_), std::move(text)).second) {
      return fail("a field is given twice");
    }
    last_ = Last::Value;
    return true;
  }
  bool nested() {
    if (place_ != Place::InObject) return notAnObject();
    return fail("a field's value may not be an object or a list");
  }
  bool notAnObject() { return fail("a message is a JSON object, {\"type\": ...}"); }
  bool fail(std::string_view reason) {
    if (error_.empty()) error_ = reason;
    return false;
  }

  std::string_view text_;  ///< the message
  Place place_ = Place::BeforeObject;
  Last last_ = Last::Opening;
  std::string key_;    ///< the name of the field whose value comes next
  Fields fields_;      ///< the fields read so far
  std::string error_;  ///< why the message is refused, once it is
};

}  // namespace

std::variant<PageMessage, std::string> parsePageMessage(std::string_view json) {
  if (json.size() > kMaxPageMessage) {
    return "a message may hold at most " + std::to_string(kMaxPageMessage) + " bytes";
  }
  FieldsReader reader(json);
  if (!nlohmann::json::sax_parse(json.begin(), json.end(), &reader)) {
    return "the message is not understood: " + reader.error();
  }
  const FieldsReader::Fields& fields = reader.fields();
  const auto type = fields.find("type");
  if (type == fields.end() || !type->second) {
    return std::string("the message has no \"type\" text");
  }
  const std::string& name = *type->second;
  if (name == "replay") return PageMessage{PageMessage::Kind::Replay, {}};
  if (name != "line" && name != "quiet" && name != "camera" && name != "complete") {
    return "there is no message of type \"" + name.substr(0, 40) +
           "\"; the types are line, quiet, camera, complete and replay";
  }
  const auto text = fields.find("text");
  if (text == fields.end() || !text->second) {
    return "a message of type " + name + " needs a \"text\" string";
  }
  const PageMessage::Kind kind = name == "line"     ? PageMessage::Kind::Line
                                 : name == "quiet"  ? PageMessage::Kind::Quiet
                                 : name == "camera" ? PageMessage::Kind::Camera
                                                    : PageMessage::Kind::Complete;
  return PageMessage{kind, *text->second};
}

}  // namespace tolvek_sim
