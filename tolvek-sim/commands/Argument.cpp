// The makers of the arguments that the commands' definitions are written with.
#include "tolvek-sim/commands/Argument.h"

#include <string_view>
#include <utility>

namespace tolvek_sim {

Argument Argument::choice(const std::string& joined) {
  Argument argument;
  argument.kind = Kind::Choice;
  argument.name = joined;
  std::string_view rest = joined;
  while (true) {
    const std::size_t bar = rest.find('|');
    // With no bar left, `bar` is npos and substr takes the whole rest, so the last word is stored
    // before the return: "0|1" gives "0", then "1", and "none" gives itself alone.
    argument.choices.emplace_back(rest.substr(0, bar));
    if (bar == std::string_view::npos) return argument;
    rest.remove_prefix(bar + 1);
  }
}

Argument Argument::text(std::string name) {
  Argument argument;
  argument.name = std::move(name);
  return argument;
}

Argument Argument::file(std::string name, std::string what, bool written) {
  Argument argument;
  argument.kind = Kind::File;
  argument.name = std::move(name);
  argument.what = std::move(what);
  argument.written = written;
  return argument;
}

// highSeconds stays 0 here, so whoever makes a Time sets it afterwards, or readTime refuses every
// number of seconds above 0.
Argument Argument::number(Kind kind, std::string name, double low, double high, std::string unit) {
  Argument argument;
  argument.kind = kind;
  argument.name = std::move(name);
  argument.low = low;
  argument.high = high;
  argument.unit = std::move(unit);
  return argument;
}

// Marks a copy and leaves this one as it was, so calls chain, as in text("TEXT").leftOut().any().
Argument Argument::leftOut(std::optional<double> fallback) const {
  Argument argument = *this;
  argument.optional = true;
  argument.fallback = fallback;
  return argument;
}

Argument Argument::any() const {
  Argument argument = *this;
  argument.repeated = true;
  return argument;
}

}  // namespace tolvek_sim
