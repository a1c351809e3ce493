// Where in a JSON text a parser stopped on an error, told from the text and the byte it
// stopped at alone, so that what a page is told does not hang on the parser's words.
#pragma once

#include <cstddef>
#include <string_view>

namespace tolvek_sim {

/// What is at the byte where a parser stopped.
struct JsonErrorPlace {
  enum class Kind {
    BetweenValues,       ///< at a token that is good JSON, or none, where it may not stand
    StringNotClosed,     ///< the text ends in a string
    ControlCharacter,    ///< a string holds a byte below 0x20
    UnknownEscape,       ///< a backslash is followed by no escape JSON knows
    ShortUnicodeEscape,  ///< a \u is followed by fewer than four hexadecimal digits
    HalfSurrogatePair,   ///< a \u escape is half of a UTF-16 pair without the other half
    NotUtf8,             ///< a string's bytes are not UTF-8
  };
  Kind kind;
  /// For BetweenValues: the last '{', '[', ':' or ',' outside strings before the token it
  /// stopped at, or 0 when there is none.
  char lastMark;
};

/// The place of the error that a parser reported at byte `position` of `text`, counted as
/// nlohmann-json counts its parse errors' bytes: 1 for the first byte, the size + 1 for the
/// end of the text. What comes before that byte must be good JSON, as it is for a parser that
/// stops at the first byte it cannot take.
JsonErrorPlace jsonErrorPlace(std::string_view text, std::size_t position);

}  // namespace tolvek_sim
