// A small JSON reader for the tests, keeping an object's keys in the order written.
#pragma once

#include <charconv>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tolvek::test {

/// A parsed JSON value, for checking what the simulator writes. Objects keep their keys in
/// the order written.
struct JsonValue {
  using Object = std::vector<std::pair<std::string, JsonValue>>;
  using Array = std::vector<JsonValue>;
  // A default-constructed value holds null, the variant's first alternative. Arrays and objects
  // own their elements, so copying a JsonValue copies the whole tree.
  std::variant<std::nullptr_t, bool, double, std::string, Array, Object> value;

  bool isNumber() const { return std::holds_alternative<double>(value); }
  bool isString() const { return std::holds_alternative<std::string>(value); }
  bool isBool() const { return std::holds_alternative<bool>(value); }
  const Object* object() const { return std::get_if<Object>(&value); }
  const Array* array() const { return std::get_if<Array>(&value); }
  // Check isNumber() first: std::get throws std::bad_variant_access when another type is held.
  // string() has the same precondition.
  double number() const { return std::get<double>(value); }
  const std::string& string() const { return std::get<std::string>(value); }

  /// The member `key` of an object, or null.
  const JsonValue* find(std::string_view key) const {
    // The search is linear, and when a key was written twice the first one wins. The pointer
    // refers into this value, so it lasts only as long as the object is neither changed nor
    // destroyed.
    if (const Object* o = object()) {
      for (const auto& [k, v] : *o) {
        if (k == key) return &v;
      }
    }
    return nullptr;
  }
};

/// Reads one JSON text whole; nothing when it is not valid JSON.
class JsonReader {
 public:
  static std::optional<JsonValue> parse(std::string_view text) {
    JsonReader reader(text);
    std::optional<JsonValue> value = reader.value();
    reader.blanks();
    // Text left over after the value fails the whole parse: for "1 2" the reader stops at index 2
    // of 3.
    if (!value || reader.at_ != text.size()) return std::nullopt;
    return value;
  }

 private:
  explicit JsonReader(std::string_view text) : text_(text) {}

  void blanks() {
    while (at_ < text_.size() &&
           (text_[at_] == ' ' || text_[at_] == '\n' || text_[at_] == '\t' || text_[at_] == '\r')) {
      ++at_;
    }
  }
  // Blanks stay skipped even when `c` is not found, so a failed take can still advance at_.
  bool take(char c) {
    blanks();
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }
  bool word(std::string_view w) {
    // Nothing is consumed unless the whole word matches, so value() can try one word after another
    // from the same place.
    if (text_.substr(at_, w.size()) != w) return false;
    at_ += w.size();
    return true;
  }

  std::optional<JsonValue> value() {
    blanks();
    if (at_ >= text_.size()) return std::nullopt;
    const char c = text_[at_];
    if (c == '{') return objectValue();
    if (c == '[') return arrayValue();
    if (c == '"') {
      std::optional<std::string> s = stringValue();
      if (!s) return std::nullopt;
      return JsonValue{*s};
    }
    if (word("true")) return JsonValue{true};
    if (word("false")) return JsonValue{false};
    if (word("null")) return JsonValue{nullptr};
    double number = 0;
    const auto [next, error] =
        std::from_chars(text_.data() + at_, text_.data() + text_.size(), number);
    // from_chars stops at the first character that cannot continue the number, so "12]" gives 12
    // and leaves the bracket to arrayValue(). A number out of double's range gives nothing.
    if (error != std::errc{} || next == text_.data() + at_) return std::nullopt;
    at_ = static_cast<std::size_t>(next - text_.data());
    return JsonValue{number};
  }

  std::optional<std::string> stringValue() {
    if (!take('"')) return std::nullopt;
    std::string out;
    while (at_ < text_.size() && text_[at_] != '"') {
      char c = text_[at_++];
      // Without the cast, bytes of 0x80 and above would be negative where char is signed, and
      // UTF-8 text would be refused as control characters.
      if (static_cast<unsigned char>(c) < 0x20) return std::nullopt;
      if (c == '\\') {
        if (at_ >= text_.size()) return std::nullopt;
        c = text_[at_++];
        if (c == 'u') {
          if (at_ + 4 > text_.size()) return std::nullopt;
          // The six characters stay as written, so a key spelled with such an escape is found only
          // by that spelling.
          out += "\\u" + std::string(text_.substr(at_, 4));  // kept escaped
          at_ += 4;
          continue;
        }
        if (std::string_view("\"\\/bfnrt").find(c) == std::string_view::npos) return std::nullopt;
        c = c == 'n' ? '\n' : c == 't' ? '\t' : c;
      }
      out += c;
    }
    if (!take('"')) return std::nullopt;
    return out;
  }

  std::optional<JsonValue> arrayValue() {
    take('[');
    JsonValue::Array items;
    // The empty array is settled here because value() fails on a bracket; for the same reason
    // "[1,]" gives nothing.
    if (take(']')) return JsonValue{items};
    do {
      std::optional<JsonValue> item = value();
      if (!item) return std::nullopt;
      items.push_back(std::move(*item));
    } while (take(','));
    if (!take(']')) return std::nullopt;
    return JsonValue{items};
  }

  std::optional<JsonValue> objectValue() {
    take('{');
    JsonValue::Object members;
    if (take('}')) return JsonValue{members};
    do {
      blanks();
      std::optional<std::string> key = stringValue();
      if (!key || !take(':')) return std::nullopt;
      std::optional<JsonValue> item = value();
      if (!item) return std::nullopt;
      // Duplicate keys are all kept, in the order written.
      members.emplace_back(std::move(*key), std::move(*item));
    } while (take(','));
    if (!take('}')) return std::nullopt;
    return JsonValue{members};
  }

  // Not owned: the text must outlive the reader. Parsed values hold their own strings and do not
  // depend on it.
  std::string_view text_;
  // The next character to read. It only moves forward and never passes text_.size(), which word()
  // relies on, since substr throws beyond the end.
  std::size_t at_ = 0;
};

}  // namespace tolvek::test
