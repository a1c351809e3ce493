// help: every setting and command, from what the plug-in registered and the simulator's
// own table, wrapped to the width of the terminal.
#include "tolvek-sim/commands/Help.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <utility>
#include <vector>

#include "support/NumberText.h"
#include "tolvek-sim/commands/ArgumentCheck.h"
#include "tolvek-sim/physics/WorldSettings.h"
#include "tolvek-sim/text/NearestNames.h"
#include "tolvek-sim/text/Wrap.h"

namespace tolvek_sim {

namespace {

/// A plug-in's description as shown: without the blanks it may end with.
std::string described(const std::string& description) {
  const auto end = description.find_last_not_of(' ');
  return end == std::string::npos ? "" : description.substr(0, end + 1);
}

/// The description as a sentence that more can follow.
std::string sentence(const std::string& description) {
  std::string text = described(description);
  if (!text.empty() && std::string_view(".!?:").find(text.back()) == std::string_view::npos) {
    text += '.';
  }
  return text;
}

std::string quoted(const std::string& value) { return "\"" + support::shownText(value) + "\""; }

/// The unit of a setting of the plug-in, where the simulator knows it; empty elsewhere.
std::string unitOf(const std::string& name) {
  if (name.ends_with("_size") || name.ends_with("_moving_distance")) return " units";
  if (name.ends_with("_speed")) return " units/tick";
  return "";
}

/// "0 to 10 units/tick", "at most 8000 units" or "any text".
std::string limits(const testhost::Setting& setting) {
  const std::string unit = unitOf(setting.name);
  if (setting.hasMin && setting.hasMax) {
    return support::floatText(setting.min) + " to " + support::floatText(setting.max) + unit;
  }
  if (setting.hasMax) return "at most " + support::floatText(setting.max) + unit;
  if (setting.hasMin) return "at least " + support::floatText(setting.min) + unit;
  return "any text";
}

/// Whether the setting is kept from run to run: by a --settings file, which "saved" alone
/// leaves unsaid.
const char* savedText(const testhost::Setting& setting) {
  return setting.save ? "saved with --settings" : "not saved";
}

std::string settingBody(const testhost::Setting& setting) {
  return sentence(setting.description) + " Now " + quoted(setting.value) + ", default " +
         quoted(setting.defaultValue) + ", " + limits(setting) + ", " + savedText(setting) + ".";
}

/// True when `text` holds `word`, letter case aside, or a word that begins nearly as
/// `word` does: one letter off in a word of five or more ("bounce" in "bouncyness").
bool mentions(std::string_view text, std::string_view word) {
  const auto sameLetter = [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) ==
           std::tolower(static_cast<unsigned char>(b));
  };
  if (std::search(text.begin(), text.end(), word.begin(), word.end(), sameLetter) != text.end()) {
    return true;
  }
  constexpr std::size_t kLeastForNear = 5;
  if (word.size() < kLeastForNear) return false;
  const auto isLetter = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; };
  for (auto start = text.begin(); start != text.end();) {
    start = std::find_if(start, text.end(), isLetter);
    const auto end = std::find_if_not(start, text.end(), isLetter);
    const std::string_view token = text.substr(static_cast<std::size_t>(start - text.begin()),
                                               static_cast<std::size_t>(end - start));
    if (!token.empty() && editDistance(token.substr(0, word.size()), word) <= 1) return true;
    start = end;
  }
  return false;
}

/// "-100000 to 100000 units/s^2" or "arena or open": what a setting of the world takes, as
/// the argument of its line does.
std::string worldLimits(const SimCommand& line) {
  const std::vector<const Argument*> arguments = line.arguments.arguments();
  if (arguments.empty()) return "";
  const Argument& value = *arguments.front();
  if (!value.numeric()) {
    std::string words;
    for (const std::string& choice : value.choices) {
      words += (words.empty() ? "" : " or ") + choice;
    }
    return words;
  }
  return rangeText(value) + (value.unit.empty() ? "" : " ") + value.unit;
}

/// "650, default 650, -100000 to 100000 units/s^2, not saved": a world setting now.
std::string worldState(const HelpSources& sources, const WorldSetting& row,
                       const SimCommand& line) {
  return worldValueText(sources.physics, row) + ", default " + worldDefaultText(row) + ", " +
         worldLimits(line) + ", not saved";
}

/// What help tells of a line of the simulator: a command's text, or a setting's with its value.
std::string simBody(const HelpSources& sources, const SimCommand& command) {
  const WorldSetting* row = findWorldSetting(command.name);
  if (command.kind != SimCommand::Kind::Setting || row == nullptr) return command.help;
  std::string text = sentence(command.help) + " Now " + worldState(sources, *row, command) + ".";
  text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
  return text;
}

/// The entries of help, as wide as the terminal.
class HelpText {
 public:
  explicit HelpText(std::size_t width)
      : width_(width), column_(std::min<std::size_t>(28, width / 3)) {}

  void add(const testhost::Setting& setting) {
    text_ += hangingEntry(setting.name, settingBody(setting), column_, width_);
  }
  void add(const testhost::Command& command) {
    text_ += hangingEntry(command.name, described(command.description), column_, width_);
  }
  void add(const SimCommand& command, const std::string& body) {
    text_ += hangingEntry(command.synopsis(), body, column_, width_);
  }
  void line(const std::string& text) { text_ += wrapped(text, width_); }
  const std::string& text() const { return text_; }

 private:
  std::size_t width_;
  std::size_t column_;
  std::string text_;
};

/// The help of the one entry named `name`: "NAME, a setting of the plug-in: ..."; empty when
/// nothing has that name.
std::string namedEntry(const HelpSources& sources, const std::string& name) {
  const testhost::Console& console = sources.console;
  const SimCommand* own = sources.commands.find(name);
  const testhost::Setting* setting = console.findSetting(name);
  if (setting && !setting->host) {
    return setting->name + ", a setting of the plug-in: " + described(setting->description) +
           "\n  value " + quoted(setting->value) + ", default " + quoted(setting->defaultValue) +
           ", " + limits(*setting) + ", " + savedText(*setting) + "\n";
  }
  if (const testhost::Command* command = console.findCommand(name)) {
    return command->name + ", a command of the plug-in: " + described(command->description) + "\n";
  }
  if (own == nullptr) return "";
  if (const WorldSetting* row = findWorldSetting(name);
      row && own->kind == SimCommand::Kind::Setting) {
    return own->synopsis() + ", a setting of the simulator: " + own->help + "\n  value " +
           worldState(sources, *row, *own) + "\n";
  }
  return own->synopsis() + ", a command of the simulator: " + own->help + "\n";
}

/// The entries whose name or text mentions `word`, and how many they are.
std::pair<std::string, std::size_t> mentioningEntries(const HelpSources& sources,
                                                      const std::string& word) {
  const testhost::Console& console = sources.console;
  HelpText found(sources.width);
  std::size_t count = 0;
  const auto offer = [&](const std::string& entryName, const std::string& description,
                         const auto& add) {
    if (!mentions(entryName, word) && !mentions(description, word)) return;
    add();
    ++count;
  };
  for (const testhost::Setting& plugin : console.settings()) {
    if (!plugin.host) offer(plugin.name, plugin.description, [&] { found.add(plugin); });
  }
  for (const testhost::Command& command : console.commands()) {
    offer(command.name, command.description, [&] { found.add(command); });
  }
  for (const SimCommand& command : sources.commands.all()) {
    offer(command.name, command.help, [&] { found.add(command, simBody(sources, command)); });
  }
  return {found.text(), count};
}

/// The help of the one name, or of those that mention the word; nothing when there are none.
std::optional<std::string> helpOn(const HelpSources& sources, const std::string& name) {
  if (std::string entry = namedEntry(sources, name); !entry.empty()) return entry;
  const auto [found, count] = mentioningEntries(sources, name);
  if (name.empty() || count == 0) return std::nullopt;
  return "Nothing is named \"" + support::abbreviated(name) + "\"; " + std::to_string(count) +
         (count == 1 ? " name mentions it:\n" : " names mention it:\n") + found;
}

/// `names` in columns under a heading, as many on a line of `width` as fit, from column 2.
std::string nameColumns(const std::string& heading, const std::vector<std::string>& names,
                        std::size_t width) {
  std::size_t widest = 0;
  for (const std::string& name : names) widest = std::max(widest, name.size());
  const std::size_t perLine = std::max<std::size_t>(1, (width - 2) / (widest + 2));
  std::string text = wrapped(heading, width);
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i % perLine == 0) text += "  ";
    text += names[i];
    const bool lineEnds = (i + 1) % perLine == 0 || i + 1 == names.size();
    text += lineEnds ? std::string("\n") : std::string(widest + 2 - names[i].size(), ' ');
  }
  return text;
}

/// What help alone shows: every name by group, within a screen of 24 lines at 80 columns.
std::string overview(const HelpSources& sources) {
  const testhost::Console& console = sources.console;
  const std::size_t width = sources.width;
  std::vector<std::string> settings, commands, world, own;
  for (const testhost::Setting& setting : console.settings()) {
    if (!setting.host) settings.push_back(setting.name);
  }
  for (const testhost::Command& command : console.commands()) commands.push_back(command.name);
  for (const SimCommand& command : sources.commands.all()) {
    (command.kind == SimCommand::Kind::Setting ? world : own).push_back(command.name);
  }
  return nameColumns("Settings of the plug-in (NAME prints the value, NAME VALUE sets it):",
                     settings, width) +
         nameColumns("Commands of the plug-in:", commands, width) +
         nameColumns("Settings of the simulator's world:", world, width) +
         nameColumns("Commands of the simulator:", own, width) +
         wrapped(
             "help NAME tells of one, its value, limits or arguments; help WORD lists what "
             "mentions the word; help all tells of everything. Lines starting with # are "
             "comments; \"double quotes\" keep blanks in a word.",
             width);
}

}  // namespace

std::optional<std::string> helpText(const HelpSources& sources,
                                    const std::vector<std::string>& words) {
  if (words.empty()) return overview(sources);
  if (words[0] != "all") return helpOn(sources, words[0]);
  const testhost::Console& console = sources.console;
  HelpText help(sources.width);
  help.line("Settings of the plug-in (NAME prints the value, NAME VALUE sets it):");
  for (const testhost::Setting& setting : console.settings()) {
    if (!setting.host) help.add(setting);
  }
  help.line("Commands of the plug-in:");
  for (const testhost::Command& command : console.commands()) help.add(command);
  help.line("Settings of the simulator's world (NAME prints the value, NAME VALUE sets it):");
  for (const SimCommand& command : sources.commands.all()) {
    if (command.kind == SimCommand::Kind::Setting) help.add(command, simBody(sources, command));
  }
  help.line("Commands of the simulator:");
  for (const SimCommand& command : sources.commands.all()) {
    if (command.kind == SimCommand::Kind::Command) help.add(command, command.help);
  }
  help.line("Lines starting with # are comments; \"double quotes\" keep blanks in a word.");
  return help.text();
}

}  // namespace tolvek_sim
