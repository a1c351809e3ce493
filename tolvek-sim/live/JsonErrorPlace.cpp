// The place of a JSON parser's error: the text read up to the byte it stopped at, as a
// string's bytes and escapes are read, and that byte judged by where it stands.
#include "tolvek-sim/live/JsonErrorPlace.h"

#include <algorithm>
#include <cstdint>

namespace tolvek_sim {

namespace {

/// Where a byte of the text stands.
enum class State {
  Outside,         ///< between values
  InString,        ///< in a string, none of the states below
  Escape,          ///< just after a string's backslash
  UnicodeDigits,   ///< among the four digits of a \u escape
  AfterHigh,       ///< just after the \u escape of a high surrogate, where \u must follow
  AfterHighSlash,  ///< just after the backslash that follows a high surrogate
};

bool isHex(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

unsigned hexValue(unsigned char c) {
  if (c <= '9') return c - '0';
  return (c | 0x20) - 'a' + 10;
}

/// The text's state byte by byte, taking each byte as good JSON.
class Reader {
 public:
  void take(unsigned char c) {
    if (continuations_ > 0) {
      --continuations_;
      return;
    }
    switch (state_) {
      case State::Outside:
        return outside(c);
      case State::InString:
        return inString(c);
      case State::Escape:
        return escape(c);
      case State::UnicodeDigits:
        return digit(c);
      case State::AfterHigh:
        state_ = State::AfterHighSlash;
        return;
      case State::AfterHighSlash:
        return startUnicode();
    }
  }

  /// The place of an error at `c`, the byte after those taken, or at the end of the text.
  JsonErrorPlace at(int c) const {
    using Kind = JsonErrorPlace::Kind;
    const auto place = [this](Kind kind) { return JsonErrorPlace{kind, lastMark_}; };
    if (continuations_ > 0) return place(Kind::NotUtf8);
    switch (state_) {
      case State::Outside:
        return place(Kind::BetweenValues);
      case State::Escape:
        return place(Kind::UnknownEscape);
      case State::UnicodeDigits:
        // Its last digit, good, ends an escape that is half of a pair.
        return place(c >= 0 && isHex(static_cast<unsigned char>(c)) ? Kind::HalfSurrogatePair
                                                                    : Kind::ShortUnicodeEscape);
      case State::AfterHigh:
      case State::AfterHighSlash:
        return place(Kind::HalfSurrogatePair);
      case State::InString:
        break;
    }
    if (c < 0) return place(Kind::StringNotClosed);
    // A string that closes is a good token, where it may not stand.
    if (c == '"') return place(Kind::BetweenValues);
    return place(c < 0x20 ? Kind::ControlCharacter : Kind::NotUtf8);
  }

 private:
  void outside(unsigned char c) {
    if (c == '"') {
      state_ = State::InString;
    } else if (c == '{' || c == '[' || c == ':' || c == ',') {
      lastMark_ = static_cast<char>(c);
    }
  }
  void inString(unsigned char c) {
    if (c == '"') {
      state_ = State::Outside;
    } else if (c == '\\') {
      state_ = State::Escape;
    } else if (c >= 0xF0) {
      continuations_ = 3;
    } else if (c >= 0xE0) {
      continuations_ = 2;
    } else if (c >= 0xC0) {
      continuations_ = 1;
    }
  }
  void escape(unsigned char c) {
    if (c == 'u') {
      startUnicode();
    } else {
      state_ = State::InString;
    }
  }
  void startUnicode() {
    state_ = State::UnicodeDigits;
    digits_ = 0;
    codeUnit_ = 0;
  }
  void digit(unsigned char c) {
    codeUnit_ = codeUnit_ << 4 | hexValue(c);
    if (++digits_ < 4) return;
    // A high half second of a pair is an error at its last digit, which is never taken.
    const bool high = codeUnit_ >= 0xD800 && codeUnit_ <= 0xDBFF;
    state_ = high ? State::AfterHigh : State::InString;
  }

  State state_ = State::Outside;
  int continuations_ = 0;  ///< the bytes still to come of a string's UTF-8 sequence
  int digits_ = 0;         ///< the digits of the \u escape read so far
  std::uint32_t codeUnit_ = 0;
  char lastMark_ = 0;
};

}  // namespace

JsonErrorPlace jsonErrorPlace(std::string_view text, std::size_t position) {
  const std::size_t stop = std::clamp<std::size_t>(position, 1, text.size() + 1) - 1;
  Reader reader;
  for (std::size_t i = 0; i < stop; ++i) reader.take(static_cast<unsigned char>(text[i]));
  return reader.at(stop < text.size() ? static_cast<unsigned char>(text[stop]) : -1);
}

}  // namespace tolvek_sim
