// A settings file's text line by line as written, so that a value can change and nothing else.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tolvek_sim {

/// One line of a settings file as written.
struct SettingsLine {
  enum class Kind {
    Blank,      ///< nothing but blanks
    Comment,    ///< a first word starting with '#'
    Setting,    ///< NAME VALUE: a name and a value of one word or more
    Malformed,  ///< anything else; `error` says why
  };
  Kind kind = Kind::Blank;
  std::string text;            ///< the line's bytes, without its ending
  std::string ending;          ///< "\n", "\r\n", or "" for a last line that has none
  std::string name;            ///< for a Setting: its first word
  std::string value;           ///< for a Setting: the words after the name, joined by a space
  std::size_t valueStart = 0;  ///< for a Setting: where in `text` the value begins
  std::string error;           ///< for a Malformed line: why it is no settings line
};

/// A settings file split into lines, every byte kept: the byte-order mark and each line's
/// text and ending, in order, give the file back. Lines are split as console lines are,
/// double quotes grouping a word (NAME "VALUE").
class SettingsText {
 public:
  explicit SettingsText(std::string_view file);

  const std::vector<SettingsLine>& lines() const { return lines_; }

  /// Gives line `index`, a Setting, the value `value` where its value stands, as a quoted
  /// word; the rest of the line stays as it is.
  void replaceValue(std::size_t index, const std::string& value);
  /// Adds the line NAME "VALUE" at the end, with the line ending the file uses.
  void append(const std::string& name, const std::string& value);

  /// The file's bytes.
  std::string joined() const;

 private:
  std::string byteOrderMark_;  ///< the UTF-8 mark the file starts with, or ""
  std::vector<SettingsLine> lines_;
};

}  // namespace tolvek_sim
