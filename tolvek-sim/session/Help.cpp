// help: every setting and command, from what the plug-in registered and the simulator's
// own table.
#include <algorithm>
#include <string>
#include <vector>

#include "testhost/NumberText.h"
#include "tolvek-sim/session/SimCommand.h"

namespace tolvek_sim {

namespace {

using Row = std::vector<std::string>;

/// The rows as a table: each cell but the last padded to its column's width.
std::string table(const std::vector<Row>& rows) {
  // Two passes are needed: a cell can be padded only once the widest cell of its column, perhaps
  // in a later row, is known.
  std::vector<std::size_t> widths;
  for (const Row& row : rows) {
    // Rows may differ in length, so the widths grow to the longest one; a new column starts at
    // width 0.
    if (widths.size() < row.size()) widths.resize(row.size());
    for (std::size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], row[i].size());
  }
  std::string text;
  for (const Row& row : rows) {
    // This blank and the one put before each cell indent every row by two.
    std::string line = " ";
    for (std::size_t i = 0; i < row.size(); ++i) {
      line += ' ' + row[i];
      // In a column 5 wide, a cell of 2 characters gets 5 - 2 + 1 = 4 blanks; with the blank
      // before the next cell, columns stand at least two apart. The subtraction cannot wrap, as
      // the width is the maximum over these same rows. The last cell gets no padding, so no line
      // ends in blanks because of it.
      if (i + 1 < row.size()) line.append(widths[i] - row[i].size() + 1, ' ');
    }
    text += line + '\n';
  }
  return text;
}

/// A plug-in's description as shown: without the blanks it may end with.
std::string described(const std::string& description) {
  // Only blanks are cut, not tabs or line ends. A description that is empty or all blanks has no
  // last character to find and gives an empty string.
  const auto end = description.find_last_not_of(' ');
  return end == std::string::npos ? "" : description.substr(0, end + 1);
}

std::string quoted(const std::string& value) { return "\"" + testhost::shownText(value) + "\""; }

/// "0 to 10", "at most 8000" or "any text".
std::string limits(const testhost::Setting& setting) {
  // Both bounds are tested first: a setting with a minimum and a maximum would otherwise match the
  // next test and lose its minimum.
  if (setting.hasMin && setting.hasMax) {
    return testhost::floatText(setting.min) + " to " + testhost::floatText(setting.max);
  }
  if (setting.hasMax) return "at most " + testhost::floatText(setting.max);
  if (setting.hasMin) return "at least " + testhost::floatText(setting.min);
  return "any text";
}

Row settingRow(const testhost::Setting& setting) {
  // The order here is the order of the columns. The description comes last because table() leaves
  // the last cell unpadded, so a long one widens no other row.
  return {setting.name,
          quoted(setting.value),
          "default " + quoted(setting.defaultValue),
          limits(setting),
          setting.save ? "saved" : "not saved",
          described(setting.description)};
}

}  // namespace

// Exactly one argument asks about one name; any other count, none included, gives the full list.
CommandResult Simulator::simHelp(const Arguments& args) {
  if (args.size() == 1) return helpOn(args[0]);
  const testhost::Console& console = host_.console();
  std::vector<Row> settings;
  for (const testhost::Setting& setting : console.settings())
    settings.push_back(settingRow(setting));
  std::vector<Row> commands;
  for (const testhost::Command& command : console.commands()) {
    commands.push_back({command.name, described(command.description)});
  }
  std::vector<Row> own;
  for (const SimCommand& command : simCommands()) own.push_back({command.synopsis(), command.help});

  std::ostream& out = say();
  out << "Settings of the plug-in (NAME prints the value, NAME VALUE sets it):\n"
      << table(settings) << "Commands of the plug-in:\n"
      << table(commands) << "Commands of the simulator:\n"
      << table(own)
      << "Lines starting with # are comments; \"double quotes\" keep blanks in "
         "a word.\n";
  return {};
}

// The plug-in's settings are searched first, then its commands, then the simulator's, and the
// first match ends the search. A name held in two of these is thus described only as the earlier
// kind.
CommandResult Simulator::helpOn(const std::string& name) {
  const testhost::Console& console = host_.console();
  std::ostream& out = say();
  if (const testhost::Setting* setting = console.findSetting(name)) {
    out << setting->name << ", a setting of the plug-in: " << described(setting->description)
        << "\n  value " << quoted(setting->value) << ", default " << quoted(setting->defaultValue)
        << ", " << limits(*setting) << ", " << (setting->save ? "saved" : "not saved") << '\n';
    return {};
  }
  if (const testhost::Command* command = console.findCommand(name)) {
    out << command->name << ", a command of the plug-in: " << described(command->description)
        << '\n';
    return {};
  }
  for (const SimCommand& command : simCommands()) {
    if (name != command.name) continue;
    out << command.synopsis() << ", a command of the simulator: " << command.help << '\n';
    return {};
  }
  // Reached only when all three lookups found nothing; the message goes back as the command's
  // error and is not written to the output here.
  return CommandError::failed(noSuchName(name));
}

}  // namespace tolvek_sim
