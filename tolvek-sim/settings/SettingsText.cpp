// A settings file's text split into lines kept byte for byte, each read as a setting or not.
#include "tolvek-sim/settings/SettingsText.h"

#include "tolvek-sim/text/ConsoleLine.h"

namespace tolvek_sim {

namespace {

// Splits a file into lines whose text and ending are kept as read, so that joined() gives unedited
// lines back byte for byte. The constructor takes off the mark and the endings, and parsedLine()
// classifies what is left through splitConsoleLine(). Edits work on the stored bytes:
// replaceValue() relies on the valueStart found while parsing, and append() parses the line it
// builds.
constexpr std::string_view kByteOrderMark = "\xef\xbb\xbf";

SettingsLine parsedLine(std::string text, std::string ending) {
  SettingsLine line{};
  line.text = std::move(text);
  line.ending = std::move(ending);
  const ConsoleLine split = splitConsoleLine(line.text);
  if (!split.error.empty()) {
    line.kind = SettingsLine::Kind::Malformed;
    line.error = split.error;
  } else if (split.words.empty()) {
    line.kind = SettingsLine::Kind::Blank;
  } else if (split.words[0].starts_with('#')) {
    line.kind = SettingsLine::Kind::Comment;
  } else if (split.words.size() == 1) {
    line.kind = SettingsLine::Kind::Malformed;
    // The name is kept although the line is malformed, so that a lone command word can still be
    // told from a setting without a value.
    line.name = split.words[0];
    line.error = "a settings line is NAME VALUE, and this one has no value";
  } else {
    line.kind = SettingsLine::Kind::Setting;
    line.name = split.words[0];
    // For x  "1 2" this is 3, the opening quote, so an edit replaces the quotes too.
    line.valueStart = split.wordStarts[1];
    for (std::size_t i = 1; i < split.words.size(); ++i) {
      if (i > 1) line.value += ' ';
      line.value += split.words[i];
    }
  }
  return line;
}

}  // namespace

SettingsText::SettingsText(std::string_view file) {
  if (file.starts_with(kByteOrderMark)) {
    byteOrderMark_ = kByteOrderMark;
    file.remove_prefix(kByteOrderMark.size());
  }
  while (!file.empty()) {
    const std::size_t newline = file.find('\n');
    std::string_view text = file.substr(0, newline);
    std::string ending = newline == std::string_view::npos ? "" : "\n";
    file.remove_prefix(newline == std::string_view::npos ? file.size() : newline + 1);
    if (text.ends_with('\r')) {
      text.remove_suffix(1);
      ending.insert(0, "\r");
    }
    lines_.push_back(parsedLine(std::string(text), std::move(ending)));
  }
}

void SettingsText::replaceValue(std::size_t index, const std::string& value) {
  SettingsLine& line = lines_.at(index);
  // Everything from valueStart on goes, further words and trailing blanks included: x 1 2 given 5
  // becomes x "5".
  line.text = line.text.substr(0, line.valueStart) + quotedText(value);
  line.value = value;
}

void SettingsText::append(const std::string& name, const std::string& value) {
  std::string ending = "\n";
  if (!lines_.empty() && !lines_.front().ending.empty()) ending = lines_.front().ending;
  // The last line gets the ending it lacks, so that the new one starts a line of its own.
  if (!lines_.empty() && !lines_.back().ending.ends_with('\n')) {
    std::string& last = lines_.back().ending;
    // A lone carriage return is completed to "\r\n" rather than followed by a second one.
    last = last.empty() ? ending : last + "\n";
  }
  lines_.push_back(parsedLine(name + ' ' + quotedText(value), ending));
}

std::string SettingsText::joined() const {
  std::string file = byteOrderMark_;
  for (const SettingsLine& line : lines_) file += line.text + line.ending;
  return file;
}

}  // namespace tolvek_sim
