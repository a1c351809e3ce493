// One word a console command takes, as the command's definition gives it: its name in the
// usage, its kind, its limits and unit, what it is when left out, and for a file what it is.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tolvek_sim {

/// One word a console line's command takes. The command's definition (CommandDefinitions.h)
/// holds it; the usage text, the check of what was typed and its error, help, completion and
/// the manual page are each made from it.
struct Argument {
  /// What the word must be.
  enum class Kind {
    Choice,  ///< one of `choices`, which the usage writes joined by "|": "0|1", "none"
    Text,    ///< any word
    File,    ///< the name of a file, which the line writes when `written`
    Whole,   ///< a whole number from `low` to `high`
    Number,  ///< a number from `low` to `high`, which the command takes as a float
    Time,    ///< a whole number of ticks from `low` to `high`, or seconds with an s after them
    Speed,   ///< times the game's rate, from `low` to `high`, with an x after it or not
  };

  Kind kind = Kind::Text;
  std::string name;                  ///< as the usage names it: "X"; a Choice's words as written
  std::vector<std::string> choices;  ///< a Choice's words
  double low = 0;                    ///< the least number it takes
  double high = 0;                   ///< the greatest number it takes
  std::string unit;                  ///< "units", "units/s", "pixels"; empty for none
  double highSeconds = 0;            ///< a Time's greatest number of seconds
  std::optional<double> fallback;    ///< the number it is when left out, if any
  std::string what;       ///< a File's role in a run's messages: "the picture", "the script"
  bool written = false;   ///< a File the line writes; otherwise one it reads
  bool optional = false;  ///< may be left out, as may every one after it
  bool repeated = false;  ///< takes any number of words, none among them

  /// True for the kinds that take a number within `low` and `high`.
  bool numeric() const {
    return kind == Kind::Whole || kind == Kind::Number || kind == Kind::Time || kind == Kind::Speed;
  }

  /// One of the words `joined` holds, "|" between them: "0|1", "arena|open", "none".
  static Argument choice(const std::string& joined);
  /// Any word, named `name`.
  static Argument text(std::string name);
  /// A file named `name` ("FILE"): what a run calls it (`what`), and whether the line writes
  /// it.
  static Argument file(std::string name, std::string what, bool written);
  /// A number of a kind from `low` to `high`, in `unit` (empty for none).
  static Argument number(Kind kind, std::string name, double low, double high, std::string unit);

  /// This argument, which may be left out; a number then is `fallback` when it has one.
  Argument leftOut(std::optional<double> fallback = std::nullopt) const;
  /// This argument, taking any number of words.
  Argument any() const;
};

/// The value of one argument given to a command, read by its kind; a number left out is its
/// fallback.
struct ArgumentValue {
  double number = 0;       ///< a Number's float or a Speed's value
  std::int64_t whole = 0;  ///< a Whole's number, a Time's ticks
};

}  // namespace tolvek_sim
