// A page's message read with nlohmann's parser as events, refusing anything nested as it opens.
#include "tolvek-sim/live/PageMessage.h"

#include <array>
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>

namespace tolvek_sim {

namespace {

using nlohmann::json;

/// The reasons the parser gives, by a part of its words, in the words a page is told.
/// Those about a string or a number come first: they hold wherever the string or number is.
constexpr std::array<std::pair<std::string_view, std::string_view>, 11> kReasons{{
    {"missing closing quote", "a string is not closed"},
    {"control character", "a string holds a control character; escape it"},
    {"forbidden character after backslash", "a string holds an unknown escape"},
    {"must be followed by 4 hex digits", "a \\u escape needs four hexadecimal digits"},
    {"surrogate", "a string holds half of a UTF-16 pair"},
    {"ill-formed UTF-8", "a string holds bytes that are not UTF-8"},
    {"number overflow", "a number is too large"},
    {"while parsing object key", "a field needs a quoted name"},
    {"while parsing object separator", "a field's name needs a colon after it"},
    {"while parsing object -", "fields need a comma between them"},
    {"while parsing value", "a field's value is not JSON"},
}};

/// Takes the parser's events for one object whose values are strings, numbers, booleans or
/// nulls. Anything nested is refused as it opens, so that the parser never holds more than
/// the one object, whatever the message nests.
class FieldsReader {
 public:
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
    return true;
  }
  bool key(json::string_t& name) {
    key_ = std::move(name);
    return true;
  }
  bool end_object() {
    place_ = Place::AfterObject;
    return true;
  }
  bool start_array(std::size_t) { return nested(); }
  bool end_array() { return nested(); }
  bool parse_error(std::size_t, const std::string&, const json::exception& problem) {
    if (place_ == Place::BeforeObject) return notAnObject();
    if (place_ == Place::AfterObject) return fail("the message goes on after its object");
    // What the parser read is the page's own text, and may hold any words: only the
    // parser's own are searched.
    std::string_view words = problem.what();
    words = words.substr(0, words.find("; last read: "));
    for (const auto& [part, reason] : kReasons) {
      if (words.find(part) != std::string_view::npos) return fail(std::string(reason));
    }
    // Words of a parser newer than these: its own, after where it stopped.
    const std::size_t after = words.find(": ");
    return fail(std::string(after == std::string_view::npos ? words : words.substr(after + 2)));
  }

 private:
  /// Where in the message the parser is.
  enum class Place { BeforeObject, InObject, AfterObject };

  bool field(std::optional<std::string> text) {
    if (place_ != Place::InObject) return notAnObject();
    if (!fields_.emplace(std::move(key_), std::move(text)).second) {
      return fail("a field is given twice");
    }
    return true;
  }
  bool nested() {
    if (place_ != Place::InObject) return notAnObject();
    return fail("a field's value may not be an object or a list");
  }
  bool notAnObject() { return fail("a message is a JSON object, {\"type\": ...}"); }
  bool fail(std::string reason) {
    if (error_.empty()) error_ = std::move(reason);
    return false;
  }

  Place place_ = Place::BeforeObject;
  std::string key_;    ///< the name of the field whose value comes next
  Fields fields_;      ///< the fields read so far
  std::string error_;  ///< why the message is refused, once it is
};

}  // namespace

std::variant<PageMessage, std::string> parsePageMessage(std::string_view json) {
  if (json.size() > kMaxPageMessage) {
    return "a message may hold at most " + std::to_string(kMaxPageMessage) + " bytes";
  }
  FieldsReader reader;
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
