// The console's settings and commands kept by name, each change judged, then told to its handlers.
#include "testhost/Console.h"

#include <limits>
#include <utility>

#include "host/CVarWrapper.h"
#include "support/NumberText.h"
#include "testhost/SettingChange.h"
#include "testhost/Trace.h"

namespace testhost {

namespace {

/// The id getCvar gives for a name nobody registered.
constexpr host::SettingId kUnknownSetting = std::numeric_limits<host::SettingId>::max();

}  // namespace

// The notice sink may be empty and is tested before use. The error sink is called untested
// wherever something fails, so it must hold a callable.
Console::Console(ErrorSink errors, NoticeSink notices)
    : errors_(std::move(errors)), notices_(std::move(notices)) {}

// Ids are positions in settings_, so the map gives the place directly. The pointer stays good
// while settings are added, since the deque only grows at its end, but not past clear().
const Setting* Console::findSetting(std::string_view name) const {
  const auto found = settingIds_.find(name);
  return found == settingIds_.end() ? nullptr : &settings_[found->second];
}

const Command* Console::findCommand(std::string_view name) const {
  const auto found = commandIndex_.find(name);
  return found == commandIndex_.end() ? nullptr : &commands_[found->second];
}

bool Console::set(std::string_view name, std::string_view value) {
  const auto found = settingIds_.find(name);
  if (found == settingIds_.end()) {
    errors_("there is no setting named \"" + support::abbreviated(name) + "\"");
    return false;
  }
  // The id is kept instead of the map entry, and settings_ is indexed afresh at each use below,
  // because handlers may call back into the console.
  const host::SettingId id = found->second;
  // The judgement is made before anything is stored, so a refusal can return with the setting
  // untouched and no handler run.
  SettingChange change = settingChange(settings_[id], value);
  if (change.outcome == SettingChange::Outcome::Refused) {
    errors_(change.message);
    return false;
  }
  if (change.outcome == SettingChange::Outcome::Clamped && notices_) notices_(change.message);
  // The new value is in place before the first handler runs, so a handler reading the setting sees
  // the new value and gets the old one as its argument.
  const std::string oldValue = std::exchange(settings_[id].value, std::move(change.value));

  bool fine = true;
  // Handlers added while these run join from the next change on. Each is copied before it
  // runs, since adding one may move the list.
  const std::size_t count = settings_[id].handlers.size();
  for (std::size_t i = 0; i < count; ++i) {
    const host::ChangeHandler handler = settings_[id].handlers[i];
    try {
      handler(oldValue, CVarWrapper(*this, id));
    } catch (...) {
      // One failing handler doesn't stop those after it. Each failure is reported as it happens,
      // and lastFailure_ ends up with the latest.
      lastFailure_ = currentFailure();
      errors_(failureMessage(settings_[id].name, *lastFailure_));
      fine = false;
    }
  }
  // Compares with the value as the handlers left it. If a change from "1" to "2" is put back to
  // "1" by a handler, this call has nothing to tell.
  if (changeObserver_ && settings_[id].value != oldValue) changeObserver_(settings_[id]);
  return fine;
}

bool Console::execute(std::string_view name, const std::vector<std::string>& arguments) {
  const auto found = commandIndex_.find(name);
  if (found == commandIndex_.end()) {
    errors_("there is no command named \"" + support::abbreviated(name) + "\"");
    return false;
  }
  // A copy, since the handler may register more commands.
  const host::CommandHandler handler = commands_[found->second].handler;
  try {
    handler(arguments);
  } catch (...) {
    lastFailure_ = currentFailure();
    // Registering commands inside the handler leaves both the map entry and its index good, so the
    // name can still be looked up here.
    errors_(failureMessage(commands_[found->second].name, *lastFailure_));
    return false;
  }
  return true;
}

// Host settings keep their values and handlers but are numbered anew: those with ids 0 and 3
// become 0 and 1. Ids obtained earlier must therefore be looked up again. Commands have no host
// mark, so all of them go.
void Console::clear() {
  std::deque<Setting> kept;
  for (Setting& setting : settings_) {
    if (setting.host) kept.push_back(std::move(setting));
  }
  settings_.clear();
  commands_.clear();
  settingIds_.clear();
  commandIndex_.clear();
  for (Setting& setting : kept) {
    // The name and the size are read before the move and the push, which makes the id the place
    // the setting is about to take.
    settingIds_.emplace(setting.name, static_cast<host::SettingId>(settings_.size()));
    settings_.push_back(std::move(setting));
  }
  if (registrationObserver_) registrationObserver_();
}

// When the name is taken, the setting passed in is dropped, handlers included, and the existing
// one's id is returned.
host::SettingId Console::addHostSetting(Setting setting) {
  setting.host = true;
  const auto [entry, added] =
      settingIds_.try_emplace(setting.name, static_cast<host::SettingId>(settings_.size()));
  if (added) settings_.push_back(std::move(setting));
  if (added && registrationObserver_) registrationObserver_();
  return entry->second;
}

host::SettingId Console::registerCvar(const std::string& name, const std::string& defaultValue,
                                      const std::string& description, bool searchable, bool hasMin,
                                      float min, bool hasMax, float max, bool save) {
  if (trace_) {
    trace_->call("registerCvar")
        .field("name", name)
        .field("default", defaultValue)
        .field("description", description)
        .field("searchable", searchable)
        .field("hasMin", hasMin)
        .field("min", min)
        .field("hasMax", hasMax)
        .field("max", max)
        .field("save", save);
  }
  // The first registration of a name wins: a later one gets the same id and changes neither value,
  // default nor limits. With three settings present, a new name gets id 3.
  const auto [entry, added] =
      settingIds_.try_emplace(name, static_cast<host::SettingId>(settings_.size()));
  if (added) {
    // The default serves as the starting value too, and is stored as given, without passing
    // through settingChange. The initialisers are positional and must follow the order of
    // Setting's members.
    settings_.push_back({name,
                         defaultValue,
                         defaultValue,
                         description,
                         searchable,
                         hasMin,
                         min,
                         hasMax,
                         max,
                         save,
                         false,
                         {},
                         {}});
    if (registrationObserver_) registrationObserver_();
  }
  return entry->second;
}

// The handler waits for the next set() and isn't run for the current value. An unknown id is
// traced with an empty name and the handler dropped.
void Console::addOnValueChanged(host::SettingId setting, host::ChangeHandler handler) {
  if (trace_) trace_->call("addOnValueChanged").field("cvar", name(setting));
  if (setting < settings_.size()) settings_[setting].handlers.push_back(std::move(handler));
}

void Console::registerNotifier(const std::string& name, host::CommandHandler handler,
                               const std::string& description, std::uint8_t permission) {
  if (trace_) {
    trace_->call("registerNotifier")
        .field("name", name)
        .field("description", description)
        .field("permission", permission);
  }
  // Unlike a setting, a command registered again is replaced, in its old place, so the order of
  // commands() holds.
  const auto [entry, added] = commandIndex_.try_emplace(name, commands_.size());
  if (added) {
    commands_.push_back({name, description, permission, std::move(handler)});
  } else {
    commands_[entry->second] = {name, description, permission, std::move(handler)};
  }
}

// The id for an unknown name lies past the end of settings_, so the getters read it as empty text
// instead of failing.
host::SettingId Console::getCvar(const std::string& name) {
  if (trace_) trace_->call("getCvar").field("name", name);
  const auto found = settingIds_.find(name);
  return found == settingIds_.end() ? kUnknownSetting : found->second;
}

// The view points into the stored value, so it must not be held across a change of the setting.
std::string_view Console::text(host::SettingId setting) const {
  return setting < settings_.size() ? std::string_view(settings_[setting].value)
                                    : std::string_view();
}

std::string_view Console::name(host::SettingId setting) const {
  return setting < settings_.size() ? std::string_view(settings_[setting].name)
                                    : std::string_view();
}

// Untraced, so that getBoolValue can use it without a getIntValue call appearing in the trace that
// the plug-in never made.
std::int32_t Console::intValue(host::SettingId setting) const {
  return support::truncateToInt32(support::leadingNumber(text(setting)));
}

std::int32_t Console::getIntValue(host::SettingId setting) {
  const std::int32_t value = intValue(setting);
  if (trace_) trace_->call("getIntValue").field("cvar", name(setting)).field("value", value);
  return value;
}

float Console::getFloatValue(host::SettingId setting) {
  const float value = support::toFloat(support::leadingNumber(text(setting)));
  if (trace_) trace_->call("getFloatValue").field("cvar", name(setting)).field("value", value);
  return value;
}

// Decided by the truncated number, so "0.5" becomes 0 and reads as false, while "2" and "-1" read
// as true.
bool Console::getBoolValue(host::SettingId setting) {
  const bool value = intValue(setting) != 0;
  if (trace_) trace_->call("getBoolValue").field("cvar", name(setting)).field("value", value);
  return value;
}

// Returns a copy, which stays good when the setting changes later.
std::string Console::getStringValue(host::SettingId setting) {
  std::string value(text(setting));
  if (trace_) trace_->call("getStringValue").field("cvar", name(setting)).field("value", value);
  return value;
}

}  // namespace testhost
