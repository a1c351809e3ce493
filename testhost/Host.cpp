// A plug-in's load step by step: the file checked, loaded in a child first, then here, then onLoad.
#include "testhost/Host.h"

#include <functional>
#include <utility>

#include "testhost/Trace.h"
#include "testhost/loader/LibraryFile.h"
#include "testhost/loader/LoadCrashGuard.h"

namespace testhost {

using BakkesMod::Plugin::BakkesModPlugin;
using BakkesMod::Plugin::PluginDescriptor;

namespace {

/// Calls what it was given as it goes, however the scope it lives in ends.
class WhenGone {
 public:
  explicit WhenGone(std::function<void()> then) : then_(std::move(then)) {}
  ~WhenGone() { then_(); }
  WhenGone(const WhenGone&) = delete;
  WhenGone& operator=(const WhenGone&) = delete;

 private:
  std::function<void()> then_;
};

}  // namespace

Host::Host(ErrorSink errors, NoticeSink notices)
    : errors_(std::move(errors)), console_(errors_, std::move(notices)), game_(world_, errors_) {}

Host::~Host() { unload(); }

void Host::setTrace(Trace* trace) {
  trace_ = trace;
  console_.setTrace(trace);
  game_.setTrace(trace);
}

void Host::tell(const std::filesystem::path& path, LibraryUse use) const {
  if (!probe_ || !probe_->watch) return;
  // What the trace holds reaches its file before the library's code runs, which may never
  // return: a watch that then ends the process loses only what that code itself recorded.
  if (trace_ && (use == LibraryUse::Loading || use == LibraryUse::Unloading)) trace_->flush();
  probe_->watch(path, use);
}

std::optional<Host::LoadedPlugin> Host::open(const std::filesystem::path& path,
                                             const std::filesystem::path& file,
                                             const std::string& refused) {
  std::string reason;
  std::optional<DynamicLibrary> opened = DynamicLibrary::open(file, reason);
  if (!opened) {
    errors_(refused + reason);
    return std::nullopt;
  }
  for (const char* name : {"exports", "getPlugin", "deleteMe"}) {
    if (opened->symbol(name) == nullptr) {
      errors_(refused + "it does not export \"" + name + "\"");
      return std::nullopt;
    }
  }
  const auto* descriptor = static_cast<const PluginDescriptor*>(opened->symbol("exports"));
  if (descriptor->apiBuild != BakkesMod::Plugin::kApiBuild) {
    errors_(refused + "it is built for API build " + std::to_string(descriptor->apiBuild) +
            ", this host loads " + std::to_string(BakkesMod::Plugin::kApiBuild));
    return std::nullopt;
  }
  if (descriptor->createFn == nullptr || descriptor->deleteFn == nullptr) {
    errors_(refused + "its descriptor lacks createFn or deleteFn");
    return std::nullopt;
  }
  return LoadedPlugin{path, std::move(*opened), descriptor, nullptr};
}

bool Host::load(const std::filesystem::path& library, const LoadRecordFields& fields) {
  if (plugin_) {
    errors_("cannot load the plug-in \"" + library.string() + "\": a plug-in is loaded already");
    return false;
  }
  if (trace_) {
    Trace::Record record = trace_->event("load");
    record.field("path", library.string());
    if (fields) fields(record);
  }
  const std::string refused = "cannot load the plug-in \"" + library.string() + "\": ";
  const std::filesystem::path file = libraryFile(library);
  std::optional<std::string> problem = libraryFileProblem(file);
  if (!problem && probe_) problem = probeLoad(file, *probe_);
  if (problem) {
    errors_(refused + *problem);
    return false;
  }
  tell(library, LibraryUse::Loading);
  // However the load ends from here, the watch is told that it has.
  const WhenGone loaded([&] { tell(library, LibraryUse::Loaded); });
  // The system's loader need not load a broken file here as it did in the child: from here
  // to the end of onLoad a crash is a refusal all the same.
  std::optional<LoadCrashGuard> guard;
  if (probe_ && probe_->crashLine) {
    guard.emplace([&](const std::string& reason) { return probe_->crashLine(refused + reason); },
                  probe_->crashStatus);
  }
  plugin_ = open(library, file, refused);
  tell(library, LibraryUse::Opened);
  if (!plugin_) return false;

  std::shared_ptr<BakkesModPlugin>* owner = plugin_->descriptor->createFn();
  if (owner == nullptr || !*owner) {
    errors_("cannot load the plug-in \"" + library.string() + "\": its createFn made no object");
    plugin_->descriptor->deleteFn();
    plugin_.reset();
    return false;
  }
  plugin_->object = *owner;
  plugin_->object->cvars = std::make_shared<CVarManagerWrapper>(console_);
  plugin_->object->game = std::make_shared<GameWrapper>(game_);
  try {
    plugin_->object->onLoad();
  } catch (...) {
    errors_("the plug-in \"" + library.string() + "\" failed in onLoad: " + currentFailure().text +
            "; it is unloaded");
    unload();
    return false;
  }
  return true;
}

void Host::trialLoad(const std::filesystem::path& library, const std::function<void()>& loaded) {
  Host trial([](const std::string&) {});
  // The callback runs while the plug-in is still loaded; the trial host unloads it when it goes
  // out of scope. Its error sink discards messages, so a failed trial shows only as `loaded` not
  // being called.
  if (trial.load(library)) loaded();
}

void Host::unload() {
  if (!plugin_) return;
  if (trace_) trace_->event("unload");
  const std::filesystem::path path = plugin_->path;
  tell(path, LibraryUse::Unloading);
  try {
    plugin_->object->onUnload();
  } catch (...) {
    errors_("the plug-in failed in onUnload: " + currentFailure().text);
  }
  plugin_->descriptor->deleteFn();
  plugin_->object.reset();
  // The handlers' code lives in the library: they go before it closes.
  console_.clear();
  game_.clear();
  plugin_.reset();
  tell(path, LibraryUse::Unloaded);
}

}  // namespace testhost
