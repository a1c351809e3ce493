// While code runs that may never return, a stop that ends the session ends the process at once.
#pragma once

#include <array>
#include <functional>
#include <string>

namespace tolvek_sim {

/// While one lives, a stop that would end the session (SIGTERM, SIGHUP, or a second Ctrl-C
/// since it began, a stop recorded before counting as the first) ends the process at once
/// from the signal's handler, which writes the stop's line to standard error and exits with
/// `status`. For the time that code runs which may never return, on the thread that would
/// look at the stop: a plug-in's load or unload, when nothing else would act on it. Nothing
/// is flushed there but what the handler writes: what must not be lost is written out
/// before one is made. One lives at a time; a signal that the handlers of
/// installStopHandlers do not take is never seen.
class StopsEndAtOnce {
 public:
  /// `line` makes beforehand each stop's whole line, its end included, from its name
  /// ("Ctrl-C", "SIGTERM", "SIGHUP"): the handler can do no more than write it.
  StopsEndAtOnce(const std::function<std::string(const char* stop)>& line, int status);
  /// From its end on, stops are only recorded again; one that came meanwhile stays recorded.
  ~StopsEndAtOnce();
  StopsEndAtOnce(const StopsEndAtOnce&) = delete;
  StopsEndAtOnce& operator=(const StopsEndAtOnce&) = delete;

  /// The stops that have a line: Ctrl-C, SIGTERM and SIGHUP (which Windows lacks).
  static constexpr std::size_t kStops = 3;

 private:
  std::array<std::string, kStops> lines_;
  int status_;
};

/// What the handlers of installStopHandlers do first with `signal`: end the process when a
/// StopsEndAtOnce lives and it says so. Only a handler calls it.
void endAtOnceIfAsked(int signal);

// What differs by system, each system's StopsEndAtOnce_*.cpp defining it.

/// `text` as the C runtime writes it to standard error: on Windows in text mode, each "\n" as
/// "\r\n".
std::string asStandardErrorWrites(const std::string& text);
/// Writes `line` to standard error, as a signal's handler may.
void writeToStandardError(const std::string& line);
/// Ends the process at once with `status`, as a signal's handler may: nothing is flushed.
[[noreturn]] void endProcessNow(int status);

}  // namespace tolvek_sim
