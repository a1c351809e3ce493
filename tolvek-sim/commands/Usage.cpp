// The forms of a command's arguments: the words given matched to one, each read by its
// argument's kind, and the usage text written back.
#include "tolvek-sim/commands/Usage.h"

#include <algorithm>
#include <cctype>

#include "support/ListText.h"
#include "support/NumberText.h"
#include "tolvek-sim/commands/ArgumentCheck.h"

namespace tolvek_sim {

namespace {

// Gives at least one part, so an empty text yields one empty part. The parts are views into `text`
// and must not outlive it.
std::vector<std::string_view> split(std::string_view text, std::string_view separator) {
  std::vector<std::string_view> parts;
  while (true) {
    const std::size_t at = text.find(separator);
    parts.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + separator.size());
  }
}

// Capitals and digits alone make a placeholder such as N; anything else, such as "none", is a word
// to be typed as it stands.
bool isName(std::string_view word) {
  for (const char c : word) {
    if (!std::isupper(static_cast<unsigned char>(c)) &&
        !std::isdigit(static_cast<unsigned char>(c))) {
      return false;
    }
  }
  return !word.empty();
}

/// One word of a usage text as the argument it names.
Argument argumentOf(std::string_view word) {
  // The bracket comes off before the dots are looked for, so "[N...]" is both optional and
  // repeated.
  const bool optional = word.starts_with('[') && word.ends_with(']');
  if (optional) word = word.substr(1, word.size() - 2);
  const bool repeated = word.ends_with("...");
  if (repeated) word.remove_suffix(3);
  Argument argument = !isName(word)    ? Argument::choice(std::string(word))
                      : word == "FILE" ? Argument::file("FILE", "the file", false)
                                       : Argument::text(std::string(word));
  argument.optional = optional;
  argument.repeated = repeated;
  return argument;
}

}  // namespace

// `least` ends up as the position of the last required argument: for A [B] C it is 3, so B can't
// be left out there.
Usage::Form Usage::formOf(std::vector<Argument> arguments) {
  Form form;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (!arguments[i].optional) form.least = i + 1;
  }
  form.open = !arguments.empty() && arguments.back().repeated;
  // Moved last, because the loop and `open` above still read the vector.
  form.arguments = std::move(arguments);
  return form;
}

Usage::Usage(std::string_view text) {
  for (const std::string_view formText : split(text, " | ")) {
    std::vector<Argument> arguments;
    // An empty form takes no arguments. Without this test its one empty part would become an
    // argument that has to be given.
    if (!formText.empty()) {
      // Blanks separate the words, so each optional one needs its own brackets here: "A [B] [C]",
      // which text() writes back as "A [B C]".
      for (const std::string_view word : split(formText, " ")) {
        arguments.push_back(argumentOf(word));
      }
    }
    forms_.push_back(formOf(std::move(arguments)));
  }
}

Usage::Usage(std::vector<std::vector<Argument>> forms) {
  for (std::vector<Argument>& arguments : forms) forms_.push_back(formOf(std::move(arguments)));
}

std::string Usage::text() const {
  return text([](const Argument& argument) { return argument.name; });
}

std::string Usage::text(const std::function<std::string(const Argument&)>& written) const {
  std::string text;
  for (const Form& form : forms_) {
    if (&form != &forms_.front()) text += " | ";
    // Every argument after one that may be left out may be too: one bracket holds them all.
    bool bracketed = false;
    for (const Argument& argument : form.arguments) {
      if (&argument != &form.arguments.front()) text += ' ';
      if (argument.optional && !bracketed) text += '[';
      bracketed = bracketed || argument.optional;
      text += written(argument) + (argument.repeated ? "..." : "");
    }
    if (bracketed) text += ']';
  }
  return text;
}

// "A B..." has a least of 2 and is open, so it takes two words or more; "A [B]" takes one or two.
bool Usage::fits(const Form& form, std::size_t count) const {
  return count >= form.least && (form.open || count <= form.arguments.size());
}

// The first form that fits by word count and by its choices wins, so the order of the forms
// matters. Numbers are not read here; a bad one is refused later, in read().
std::variant<std::size_t, CommandError> Usage::match(const std::vector<std::string>& args) const {
  // The size of forms_ stands for "none yet"; otherwise this is the first form that fits by count
  // alone.
  std::size_t fitting = forms_.size();
  for (std::size_t i = 0; i < forms_.size(); ++i) {
    const Form& form = forms_[i];
    if (!fits(form, args.size())) continue;
    bool chosen = true;
    // Words beyond the form's last argument, taken by a repeated one, are not compared with its
    // choices.
    for (std::size_t j = 0; j < args.size() && j < form.arguments.size() && chosen; ++j) {
      const std::vector<std::string>& choices = form.arguments[j].choices;
      chosen =
          choices.empty() || std::find(choices.begin(), choices.end(), args[j]) != choices.end();
    }
    if (chosen) return i;
    if (fitting == forms_.size()) fitting = i;
  }
  // The one form of the right length, with a choice among several words: that choice is
  // what is wrong. A lone word ("none") is one form among others, and the usage tells more.
  if (forms_.size() == 1 && fitting == 0) {
    const Form& form = forms_.front();
    for (std::size_t j = 0; j < args.size() && j < form.arguments.size(); ++j) {
      const std::vector<std::string>& choices = form.arguments[j].choices;
      if (choices.size() < 2 ||
          std::find(choices.begin(), choices.end(), args[j]) != choices.end()) {
        continue;
      }
      return CommandError::failed("argument " + std::to_string(j + 1) + ", \"" +
                                  support::abbreviated(args[j]) + "\", is neither " +
                                  support::listedWords(choices, " nor "));
    }
  }
  return CommandError::wrongArguments();
}

// `form` should come from match() for the same words: a form without arguments then gets no words,
// and the index below never starts from an empty list. After an error, `values` is only partly
// filled.
CommandResult Usage::read(const std::vector<std::string>& args, std::size_t form,
                          std::vector<ArgumentValue>& values) const {
  const std::vector<Argument>& arguments = forms_.at(form).arguments;
  // One value for each word or each argument, whichever are more: a repeated argument gets a value
  // per word, and one left out still has its place.
  values.assign(std::max(args.size(), arguments.size()), ArgumentValue{});
  for (std::size_t i = 0; i < values.size(); ++i) {
    // Words past the last argument are read as that one: with "A B..." and four words, the last
    // three are all read as B.
    const Argument& argument = arguments[std::min(i, arguments.size() - 1)];
    if (i < args.size()) {
      if (CommandResult error = readArgument(argument, i + 1, args[i], values[i])) return error;
    } else if (argument.fallback) {
      // Both fields are set, as a command may ask for either; the whole one drops any fraction, so
      // 2.5 gives 2. Without a fallback the value stays as ArgumentValue{} made it.
      values[i].number = *argument.fallback;
      values[i].whole = static_cast<std::int64_t>(*argument.fallback);
    }
  }
  return {};
}

// A word that begins two forms is listed twice.
std::vector<std::string> Usage::firstChoices() const {
  std::vector<std::string> choices;
  for (const Form& form : forms_) {
    if (!form.arguments.empty()) {
      const std::vector<std::string>& words = form.arguments.front().choices;
      choices.insert(choices.end(), words.begin(), words.end());
    }
  }
  return choices;
}

// Only a usage of exactly one form with one required file argument counts; a second form or an
// optional file gives null. The pointer is into this Usage and lasts no longer than its forms.
const Argument* Usage::file() const {
  if (forms_.size() != 1 || forms_.front().arguments.size() != 1) return nullptr;
  const Argument& only = forms_.front().arguments.front();
  return only.kind == Argument::Kind::File && !only.optional ? &only : nullptr;
}

bool Usage::takesFile() const { return file() != nullptr; }

// The forms run together in order, without a mark where one ends. The pointers lead into forms_,
// so they must not outlive this Usage.
std::vector<const Argument*> Usage::arguments() const {
  std::vector<const Argument*> all;
  for (const Form& form : forms_) {
    for (const Argument& argument : form.arguments) all.push_back(&argument);
  }
  return all;
}

}  // namespace tolvek_sim
