// The arguments a command takes, in one or more forms: which form the words given fit, the
// check of each word by its argument's kind, and the usage text help shows.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tolvek-sim/commands/Argument.h"
#include "tolvek-sim/commands/CommandError.h"

namespace tolvek_sim {

/// The arguments a command takes: forms, each a list of arguments, which its usage text shows
/// separated by " | " ("X Y Z VX VY VZ | none"). A choice of lower-case words, joined by "|",
/// must be one of them ("0|1", "arena|open", "none"); the arguments in brackets may be left
/// out from the last ("[N]", "[WX WY WZ]"); "[NAME...]" takes any number of words.
class Usage {
 public:
  /// Reads a usage text, as written above: a word in upper case names an argument that is
  /// any word, but FILE, which names a file the command reads.
  explicit Usage(std::string_view text);
  /// The forms of a command's definition, each a list of its arguments.
  explicit Usage(std::vector<std::vector<Argument>> forms);

  /// The usage as help shows it: "X Y Z VX VY VZ | none", "[N]"; empty for no arguments.
  std::string text() const;
  /// The usage with each argument's word as `written` gives it (its name in italics, for the
  /// manual page), the brackets, dots and bars as text() has them.
  std::string text(const std::function<std::string(const Argument&)>& written) const;

  /// Which form `args` fit, from 0; or why they fit none: a choice that is none of its
  /// words ("argument 1, "2", is neither 0 nor 1"), or the wrong number of them.
  std::variant<std::size_t, CommandError> match(const std::vector<std::string>& args) const;
  /// Reads `args`, which fit form `form`, each by its argument's kind into `values`, one for
  /// each argument of the form (the last repeated for each word it takes), a number left out
  /// as its fallback; or the error of the first that is not what its argument takes.
  CommandResult read(const std::vector<std::string>& args, std::size_t form,
                     std::vector<ArgumentValue>& values) const;

  /// True when the command takes one argument, a file name.
  bool takesFile() const;
  /// The file argument of a command that takesFile(); null for others.
  const Argument* file() const;
  /// The words its first argument may be, in its forms' order ("0", "1"; "none"); empty
  /// when it takes no choice first.
  std::vector<std::string> firstChoices() const;
  /// True when the command takes no arguments at all.
  bool none() const { return forms_.size() == 1 && forms_.front().arguments.empty(); }
  /// Every argument of every form, in order.
  std::vector<const Argument*> arguments() const;
  /// How many forms it has, and the arguments of form `form`, from 0.
  std::size_t formCount() const { return forms_.size(); }
  const std::vector<Argument>& form(std::size_t form) const { return forms_.at(form).arguments; }

 private:
  struct Form {
    std::vector<Argument> arguments;
    std::size_t least = 0;  ///< arguments that may not be left out
    bool open = false;      ///< its last argument takes any number of words
  };

  static Form formOf(std::vector<Argument> arguments);
  bool fits(const Form& form, std::size_t count) const;

  std::vector<Form> forms_;
};

}  // namespace tolvek_sim
