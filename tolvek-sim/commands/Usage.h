#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tolvek-sim/commands/CommandError.h"

namespace tolvek_sim {

/// The arguments a command takes, read from its usage text, which help shows as it is:
/// forms separated by " | " ("X Y Z VX VY VZ | none"), each a list of words. A word in
/// upper case names an argument ("N"); a word of lower-case choices joined by "|" must be
/// one of them ("0|1", "arena|open", "none"); a word in brackets may be left out, as may
/// every one after it ("[N]"); "[NAME...]" takes any number of words.
class Usage {
 public:
  explicit Usage(std::string_view text);

  /// Which form `args` fit, from 0; or why they fit none: a choice that is none of its
  /// words ("argument 1, "2", is neither 0 nor 1"), or the wrong number of them.
  std::variant<std::size_t, CommandError> match(const std::vector<std::string>& args) const;

  /// True when the command takes one argument, a file name ("FILE").
  bool takesFile() const;
  /// The words its first argument may be, in its forms' order ("0", "1"; "none"); empty
  /// when it takes no choice first.
  std::vector<std::string> firstChoices() const;
  /// True when the command takes no arguments at all.
  bool none() const { return forms_.size() == 1 && forms_.front().words.empty(); }

 private:
  /// One word of a form.
  struct Word {
    std::vector<std::string> choices;  ///< the words it may be; empty for a named argument
    std::string name;                  ///< the argument's name, or the choices as written
    bool optional = false;
    bool repeated = false;  ///< takes any number of words, none among them
  };
  struct Form {
    std::vector<Word> words;
    std::size_t least = 0;  ///< words that may not be left out
    bool open = false;      ///< its last word takes any number
  };

  bool fits(const Form& form, std::size_t count) const;

  std::vector<Form> forms_;
};

}  // namespace tolvek_sim
