// The settings file read under its lock, and at exit only the lines the run changed edited in it.
#include "tolvek-sim/settings/SettingsFile.h"

#include <map>
#include <string>

#include "support/NumberText.h"
#include "testhost/SettingChange.h"
#include "tolvek-sim/platform/LockedFile.h"
#include "tolvek-sim/platform/WriteWholeFile.h"
#include "tolvek-sim/settings/SettingsSession.h"
#include "tolvek-sim/settings/SettingsText.h"
#include "tolvek-sim/text/ConsoleLine.h"

namespace tolvek_sim {

namespace {

/// How often a save reads and edits the file again when a file appeared where none was.
constexpr int kSaveAttempts = 100;

/// What the log says once a wait for the file's lock has lasted a while.
constexpr const char* kWaitNotice = "waiting for the settings file's lock, held by another run";

/// Runs one settings line: it sets a setting, or it is an error.
void applyLine(SettingsSession& session, const SettingsLine& line) {
  testhost::Console& console = session.console();
  if (session.isCommand(line.name)) {
    session.reportError("\"" + line.name +
                        "\" is a command, and a settings file holds settings only (NAME VALUE)");
  } else if (line.kind == SettingsLine::Kind::Malformed) {
    session.reportError(line.error);
  } else if (console.findSetting(line.name) != nullptr) {
    console.set(line.name, line.value);
  } else {
    session.reportError("there is no setting named \"" + support::abbreviated(line.name) + "\"");
  }
}

/// True when this run changed the saved setting `setting`: its value differs from `known`'s,
/// or from its default when `known` has none.
bool changedByRun(const testhost::Setting& setting, const SettingsFile::Values& known) {
  const auto before = known.find(setting.name);
  return setting.save &&
         setting.value != (before == known.end() ? setting.defaultValue : before->second);
}

/// Edits `text` so that reading it gives each saved setting that this run changed its value
/// now; false when it does already.
bool holdChangedValues(const testhost::Console& console, const SettingsFile::Values& known,
                       SettingsText& text) {
  /// The line that gives a setting its value when the file is read, and that value.
  struct Held {
    std::size_t line;
    std::string value;
  };
  std::map<std::string, Held, std::less<>> held;
  for (std::size_t i = 0; i < text.lines().size(); ++i) {
    const SettingsLine& line = text.lines()[i];
    if (line.kind != SettingsLine::Kind::Setting) continue;
    const testhost::Setting* setting = console.findSetting(line.name);
    if (setting == nullptr || !setting->save) continue;
    testhost::SettingChange change = testhost::settingChange(*setting, line.value);
    if (change.outcome == testhost::SettingChange::Outcome::Refused) continue;
    held[line.name] = {i, std::move(change.value)};
  }
  bool edited = false;
  for (const testhost::Setting& setting : console.settings()) {
    if (!changedByRun(setting, known)) continue;
    const auto found = held.find(setting.name);
    const std::string& fileValue = found == held.end() ? setting.defaultValue : found->second.value;
    if (setting.value == fileValue) continue;
    if (found == held.end()) {
      text.append(setting.name, setting.value);
    } else {
      text.replaceValue(found->second.line, setting.value);
    }
    edited = true;
  }
  return edited;
}

/// The saved settings that this run changed, each NAME "VALUE", joined by commas: what a
/// save that fails loses.
std::string changesOf(const testhost::Console& console, const SettingsFile::Values& known) {
  std::string changes;
  for (const testhost::Setting& setting : console.settings()) {
    if (!changedByRun(setting, known)) continue;
    changes += (changes.empty() ? "" : ", ") + setting.name + " " + quotedText(setting.value);
  }
  return changes;
}

SettingsFile::Values savedValues(const testhost::Console& console) {
  SettingsFile::Values values;
  for (const testhost::Setting& setting : console.settings()) {
    if (setting.save) values.emplace(setting.name, setting.value);
  }
  return values;
}

}  // namespace

bool SettingsFile::load(SettingsSession& session) {
  std::string text;
  {
    const LockedFile file(path_, longestLockWait_, [&] { session.reportWait(kWaitNotice); });
    if (file.lockFailure()) {
      refused_ = true;
      session.reportError("cannot read the settings file \"" + path_.string() +
                          "\": " + file.lockFailure()->reason + "; the run does not start");
      return false;
    }
    if (file.readFailure()) {
      unreadable_ = true;
      session.reportError("cannot read the settings file \"" + path_.string() +
                          "\": " + file.readFailure()->reason + "; it will be left as it is");
      return false;
    }
    text = file.text();
  }
  bool fine = true;
  int number = 0;
  const SettingsText settings(text);
  for (const SettingsLine& line : settings.lines()) {
    ++number;
    if (line.kind == SettingsLine::Kind::Blank || line.kind == SettingsLine::Kind::Comment) {
      continue;
    }
    const std::string prefix = path_.string() + ":" + std::to_string(number) + ": ";
    fine = session.runAsLine(prefix, line.text, number, [&] { applyLine(session, line); }) && fine;
  }
  known_ = savedValues(session.console());
  return fine;
}

bool SettingsFile::save(SettingsSession& session) {
  if (refused_) return false;
  const std::string changes = changesOf(session.console(), known_);
  const std::string notSaved = "the settings are not saved to \"" + path_.string() + "\": ";
  const std::string lost = changes.empty() ? "" : "; lost: " + changes;
  if (unreadable_) {
    session.reportError(notSaved + "it could not be read, and it is left as it is" + lost);
    return false;
  }
  if (changes.empty()) return true;
  for (int attempt = 0; attempt < kSaveAttempts; ++attempt) {
    const LockedFile file(path_, longestLockWait_, [&] { session.reportWait(kWaitNotice); });
    if (file.lockFailure()) {
      session.reportError(notSaved + file.lockFailure()->reason + lost);
      return false;
    }
    if (file.readFailure()) {
      session.reportError(notSaved + "it cannot be read (" + file.readFailure()->reason +
                          "), and it is left as it is" + lost);
      return false;
    }
    SettingsText text(file.text());
    if (holdChangedValues(session.console(), known_, text)) {
      const Expected<WriteResult> result = writeWholeFile(
          path_, text.joined(), file.exists() ? Placement::Replace : Placement::CreateOnly);
      if (!result) {
        session.reportError(notSaved + result.reason() + lost);
        return false;
      }
      if (*result == WriteResult::Exists) continue;
    }
    known_ = savedValues(session.console());
    return true;
  }
  session.reportError(notSaved + "other runs kept creating it at the same time" + lost);
  return false;
}

}  // namespace tolvek_sim
