/*
 * Turns the JSON text a page sends into a PageMessage, or into a text that says what is wrong with
 * it. parsePageMessage() checks the size, lets ObjectReader read one flat object into a map by
 * field name, and then picks the type and text from it. The reader moves at_ forward through the
 * text, and a step that fails makes the steps around it fail; the first error noted is the one
 * reported.
 */
#include "tolvek-sim/server/PageMessage.h"

#include <cstdint>
#include <map>
#include <optional>

namespace tolvek_sim {

namespace {

/// A value of the message's object: a string, or another JSON value kept only as its kind.
struct Value {
  enum class Kind { String, Other };
  Kind kind = Kind::Other;
  std::string text;  ///< a string's characters, decoded
};

/// Reads one JSON object whose values are strings, numbers, booleans or nulls.
class ObjectReader {
 public:
  explicit ObjectReader(std::string_view text) : text_(text) {}

  /// The object's fields, or nothing with error() saying what is wrong.
  std::optional<std::map<std::string, Value, std::less<>>> read() {
    std::map<std::string, Value, std::less<>> fields;
    blanks();
    if (!take('{')) return fail("a message is a JSON object, {\"type\": ...}");
    blanks();
    if (take('}')) return end(fields);
    while (true) {
      blanks();
      std::string key;
      // string() skips its first character unseen, so the quote has to be checked here.
      if (peek() != '"' || !string(key))
        return fail(error_.empty() ? "a field needs a quoted name" : error_);
      blanks();
      if (!take(':')) return fail("a field's name needs a colon after it");
      blanks();
      Value value;
      if (!this->value(value)) return std::nullopt;
      if (!fields.emplace(std::move(key), std::move(value)).second) {
        return fail("a field is given twice");
      }
      blanks();
      if (take('}')) return end(fields);
      if (!take(',')) return fail("fields need a comma between them");
    }
  }

  const std::string& error() const { return error_; }

 private:
  std::optional<std::map<std::string, Value, std::less<>>> end(
      std::map<std::string, Value, std::less<>>& fields) {
    blanks();
    // Only blanks may follow the closing brace, so a second object is refused.
    if (at_ != text_.size()) return fail("the message goes on after its object");
    return std::move(fields);
  }
  std::nullopt_t fail(std::string message) {
    // The first message stays, as it comes from the innermost step and is the most exact; the
    // callers may then fail with a more general one.
    if (error_.empty()) error_ = std::move(message);
    return std::nullopt;
  }
  bool bad(std::string message) {
    fail(std::move(message));
    return false;
  }
  char peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }
  bool take(char c) {
    // At the end peek() gives a zero byte, and the bound check tells that from a real one in the
    // text.
    if (peek() != c || at_ >= text_.size()) return false;
    ++at_;
    return true;
  }
  void blanks() {
    while (at_ < text_.size() &&
           (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r')) {
      ++at_;
    }
  }
  bool word(std::string_view w) {
    if (text_.substr(at_, w.size()) != w) return false;
    at_ += w.size();
    return true;
  }

  bool value(Value& value) {
    const char c = peek();
    if (c == '"') {
      value.kind = Value::Kind::String;
      if (!string(value.text)) return bad("a string is not closed");
      return true;
    }
    if (c == '{' || c == '[') return bad("a field's value may not be an object or a list");
    // Only the start is matched; for trueish the leftover ish fails in read(), which wants a comma
    // or a brace.
    if (word("true") || word("false") || word("null")) return true;
    if (number()) return true;
    return bad("a field's value is not JSON");
  }

  // Checks the form of a JSON number and keeps no value. A leading zero ends the whole part, so
  // 012 stops after the 0 and read() refuses the rest. A point or an exponent without digits after
  // it fails here.
  bool number() {
    const std::size_t start = at_;
    take('-');
    if (take('0')) {
    } else if (peek() >= '1' && peek() <= '9') {
      digits();
    } else {
      at_ = start;
      return false;
    }
    if (take('.') && !digits()) return false;
    if (take('e') || take('E')) {
      if (!take('+')) take('-');
      if (!digits()) return false;
    }
    return true;
  }
  bool digits() {
    const std::size_t start = at_;
    while (peek() >= '0' && peek() <= '9' && at_ < text_.size()) ++at_;
    return at_ > start;
  }

  /// Reads a JSON string into `out`, as UTF-8.
  bool string(std::string& out) {
    ++at_;
    while (at_ < text_.size()) {
      const auto c = static_cast<unsigned char>(text_[at_++]);
      if (c == '"') return true;
      if (c < 0x20) return bad("a string holds a control character; escape it");
      if (c != '\\') {
        out += static_cast<char>(c);
        continue;
      }
      // A backslash as the last character leaves the loop and is reported as an unclosed string.
      if (at_ >= text_.size()) break;
      const char e = text_[at_++];
      switch (e) {
        case '"':
          out += '"';
          break;
        case '\\':
          out += '\\';
          break;
        case '/':
          out += '/';
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'u':
          if (!unicode(out)) return false;
          break;
        default:
          return bad("a string holds an unknown escape");
      }
    }
    return bad("a string is not closed");
  }
  std::optional<std::uint32_t> hex4() {
    // at_ never passes the end, so the subtraction cannot wrap.
    if (text_.size() - at_ < 4) return std::nullopt;
    std::uint32_t code = 0;
    for (int i = 0; i < 4; ++i) {
      const char h = text_[at_++];
      // Each digit moves the earlier ones up four bits: 00e9 gives 0xE9.
      code <<= 4;
      if (h >= '0' && h <= '9') {
        code |= static_cast<std::uint32_t>(h - '0');
      } else if (h >= 'a' && h <= 'f') {
        code |= static_cast<std::uint32_t>(h - 'a' + 10);
      } else if (h >= 'A' && h <= 'F') {
        code |= static_cast<std::uint32_t>(h - 'A' + 10);
      } else {
        return std::nullopt;
      }
    }
    return code;
  }
  bool unicode(std::string& out) {
    std::optional<std::uint32_t> code = hex4();
    if (!code) return bad("a \\u escape needs four hexadecimal digits");
    // A low half is refused on its own; it is valid only right after a high half, which reads it
    // below.
    if (*code >= 0xDC00 && *code <= 0xDFFF) {
      return bad("a string holds half of a UTF-16 pair");
    }
    if (*code >= 0xD800 && *code <= 0xDBFF) {
      std::optional<std::uint32_t> low;
      if (word("\\u")) low = hex4();
      if (!low || *low < 0xDC00 || *low > 0xDFFF) {
        return bad("a string holds half of a UTF-16 pair");
      }
      // Each half carries ten bits: D83D and DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
      code = 0x10000 + ((*code - 0xD800) << 10) + (*low - 0xDC00);
    }
    const std::uint32_t c = *code;
    // UTF-8 takes one to four bytes, depending on the code: 0xE9 is below 0x800 and becomes the
    // bytes C3 A9.
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return true;
  }

  std::string_view text_;
  std::size_t at_ = 0;
  std::string error_;
};

}  // namespace

std::variant<PageMessage, std::string> parsePageMessage(std::string_view json) {
  // Checked before reading, so an oversized message costs no parsing.
  if (json.size() > kMaxPageMessage) {
    return "a message may hold at most " + std::to_string(kMaxPageMessage) + " bytes";
  }
  ObjectReader reader(json);
  const auto fields = reader.read();
  if (!fields) return "the message is not understood: " + reader.error();
  const auto type = fields->find("type");
  if (type == fields->end() || type->second.kind != Value::Kind::String) {
    return std::string("the message has no \"type\" text");
  }
  const std::string& name = type->second.text;
  // Other fields are ignored, so a replay may carry a text without effect.
  if (name == "replay") return PageMessage{PageMessage::Kind::Replay, {}};
  if (name != "line" && name != "complete") {
    // The name comes from the page and may be long, so at most 40 bytes of it are quoted back.
    return "there is no message of type \"" + name.substr(0, 40) +
           "\"; the types are line, complete and replay";
  }
  const auto text = fields->find("text");
  if (text == fields->end() || text->second.kind != Value::Kind::String) {
    return "a message of type " + name + " needs a \"text\" string";
  }
  return PageMessage{name == "line" ? PageMessage::Kind::Line : PageMessage::Kind::Complete,
                     text->second.text};
}

}  // namespace tolvek_sim
