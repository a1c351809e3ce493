// Numbers read from what people type, and written back as the shortest text that reads the same.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace support {

/// What a whole text spells as a number.
struct NumberReading {
  enum class Kind {
    Number,      ///< a finite number that rounds to a finite float
    OutOfRange,  ///< a finite number beyond the float range ("1e40", "-1e999")
    NotFinite,   ///< an infinity or a NaN ("inf", "-infinity", "nan")
    NotANumber,  ///< anything else ("", "abc", "0x10", "5 apples")
  };
  Kind kind;
  /// The number for Number and OutOfRange (an infinity of its sign when even a double
  /// cannot hold it); 0 otherwise.
  double value;
};

/// Reads a whole text as a number: decimal digits with an optional sign, fraction and
/// exponent, with blanks around.
NumberReading readNumberText(std::string_view text);

/// The number a whole text spells, when readNumberText finds a Number; nothing otherwise.
std::optional<double> parseFiniteNumber(std::string_view text);

/// The number at the start of a text, after leading white space, as far as it goes; 0 when
/// the text starts with no number. An overflow gives an infinity, an underflow 0.
double leadingNumber(std::string_view text);

/// Truncated toward zero and saturated to 32 bits; NaN gives 0.
std::int32_t truncateToInt32(double value);

/// Rounded to the nearest float; an infinity beyond the float range.
float toFloat(double value);

/// The shortest decimal text that reads back as the same float.
std::string floatText(float value);

/// The text without the blanks (spaces and tabs) around it.
std::string_view trimmedBlanks(std::string_view text);

/// A text with each control character (C1 ones too) shown as \t, \n, \r or \xHH, and each
/// byte that is no part of a UTF-8 character as \xHH, so that nothing typed can move the
/// terminal's cursor or change its colours when it is shown, and no byte is lost on it.
std::string escapedControls(std::string_view text);
/// Appends `text` to `shown` as escapedControls shows it, in the room `shown` has.
void appendEscapedControls(std::string& shown, std::string_view text);

/// A text as a message shows it between double quotes: escapedControls, and a backslash
/// before each backslash and double quote.
std::string shownText(std::string_view text);

/// At most `limit` bytes of a text, shown as shownText does, for quoting in a message;
/// "..." marks a cut.
std::string abbreviated(std::string_view text, std::size_t limit = 40);

}  // namespace support
