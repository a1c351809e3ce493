// A child's own time read from the kernel's counts of what it ran and what it waited.
#include "testhost/loader/ChildTime.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>

namespace testhost::probe {

namespace {

/// The text of the file at `path`, at most `most` bytes of it; nothing when it cannot be read.
std::optional<std::string> procText(const std::string& path, std::size_t most) {
  const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (file < 0) return std::nullopt;
  std::string text(most, '\0');
  const ssize_t got = read(file, text.data(), most);
  close(file);
  if (got <= 0) return std::nullopt;
  text.resize(static_cast<std::size_t>(got));
  return text;
}

}  // namespace

ChildTime::ChildTime(pid_t child)
    : child_(child),
      schedstat_("/proc/" + std::to_string(child) + "/schedstat"),
      stat_("/proc/" + std::to_string(child) + "/stat"),
      start_(std::chrono::steady_clock::now()),
      atStart_(counts()),
      last_(atStart_.value_or(Counts{})),
      lastSince_(start_) {}

std::chrono::nanoseconds ChildTime::taken() {
  const auto now = std::chrono::steady_clock::now();
  const std::chrono::nanoseconds wall = now - start_;
  if (!atStart_) return wall;
  std::chrono::nanoseconds waiting{0};
  const std::optional<Counts> read = counts();
  if (read && read->runnable && last_.runnable && read->ran == last_.ran &&
      read->waited == last_.waited) {
    waiting = now - lastSince_;
  } else if (read) {
    last_ = *read;
    lastSince_ = now;
  }
  return wall - std::chrono::nanoseconds(last_.waited - atStart_->waited) - waiting;
}

std::optional<ChildTime::Counts> ChildTime::counts() const {
  clockid_t clock;
  timespec ran{};
  if (clock_getcpuclockid(child_, &clock) != 0 || clock_gettime(clock, &ran) != 0) {
    return std::nullopt;
  }
  const std::optional<std::string> schedstat = procText(schedstat_, 96);
  const std::optional<std::string> stat = procText(stat_, 512);
  if (!schedstat || !stat) return std::nullopt;
  // "<ran> <waited> <times run>"; "<pid> (<name>) <state> ...", the name holding any byte.
  char* end = nullptr;
  std::strtoll(schedstat->c_str(), &end, 10);
  const char* second = end;
  const long long waited = std::strtoll(second, &end, 10);
  const std::size_t named = stat->rfind(')');
  if (end == second || named == std::string::npos || named + 2 >= stat->size()) {
    return std::nullopt;
  }
  return Counts{ran.tv_sec * 1'000'000'000LL + ran.tv_nsec, waited, (*stat)[named + 2] == 'R'};
}

}  // namespace testhost::probe
