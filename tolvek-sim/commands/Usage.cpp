#include "tolvek-sim/commands/Usage.h"

#include <algorithm>
#include <cctype>

#include "support/NumberText.h"

namespace tolvek_sim {

namespace {

std::vector<std::string_view> split(std::string_view text, std::string_view separator) {
  std::vector<std::string_view> parts;
  while (true) {
    const std::size_t at = text.find(separator);
    parts.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + separator.size());
  }
}

bool isName(std::string_view word) {
  for (const char c : word) {
    if (!std::isupper(static_cast<unsigned char>(c)) &&
        !std::isdigit(static_cast<unsigned char>(c))) {
      return false;
    }
  }
  return !word.empty();
}

/// "0 nor 1", "arena nor open": the choices as the refusal names them.
std::string neitherText(const std::vector<std::string>& choices) {
  std::string text;
  for (std::size_t i = 0; i < choices.size(); ++i) {
    if (i > 0) text += i + 1 == choices.size() ? " nor " : ", ";
    text += choices[i];
  }
  return text;
}

}  // namespace

Usage::Usage(std::string_view text) {
  for (const std::string_view formText : split(text, " | ")) {
    Form form;
    if (!formText.empty()) {
      for (std::string_view wordText : split(formText, " ")) {
        Word word;
        if (wordText.starts_with('[') && wordText.ends_with(']')) {
          word.optional = true;
          wordText = wordText.substr(1, wordText.size() - 2);
        }
        if (wordText.ends_with("...")) {
          word.repeated = true;
          wordText.remove_suffix(3);
        }
        word.name = wordText;
        if (!isName(wordText)) {
          for (const std::string_view choice : split(wordText, "|"))
            word.choices.emplace_back(choice);
        }
        if (!word.optional) form.least = form.words.size() + 1;
        form.open = word.repeated;
        form.words.push_back(std::move(word));
      }
    }
    forms_.push_back(std::move(form));
  }
}

bool Usage::fits(const Form& form, std::size_t count) const {
  return count >= form.least && (form.open || count <= form.words.size());
}

std::variant<std::size_t, CommandError> Usage::match(const std::vector<std::string>& args) const {
  std::size_t fitting = forms_.size();
  for (std::size_t i = 0; i < forms_.size(); ++i) {
    const Form& form = forms_[i];
    if (!fits(form, args.size())) continue;
    bool chosen = true;
    for (std::size_t j = 0; j < args.size() && j < form.words.size() && chosen; ++j) {
      const std::vector<std::string>& choices = form.words[j].choices;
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
    for (std::size_t j = 0; j < args.size() && j < form.words.size(); ++j) {
      const std::vector<std::string>& choices = form.words[j].choices;
      if (choices.size() < 2 ||
          std::find(choices.begin(), choices.end(), args[j]) != choices.end()) {
        continue;
      }
      return CommandError::failed("argument " + std::to_string(j + 1) + ", \"" +
                                  support::abbreviated(args[j]) + "\", is neither " +
                                  neitherText(choices));
    }
  }
  return CommandError::wrongArguments();
}

std::vector<std::string> Usage::firstChoices() const {
  std::vector<std::string> choices;
  for (const Form& form : forms_) {
    if (!form.words.empty()) {
      const std::vector<std::string>& words = form.words.front().choices;
      choices.insert(choices.end(), words.begin(), words.end());
    }
  }
  return choices;
}

bool Usage::takesFile() const {
  return forms_.size() == 1 && forms_.front().words.size() == 1 &&
         forms_.front().words.front().name == "FILE" && !forms_.front().words.front().optional;
}

}  // namespace tolvek_sim
