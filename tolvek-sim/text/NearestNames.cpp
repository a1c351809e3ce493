// The edit distance between two names, swaps counted, and the nearest known names found by it.
#include "tolvek-sim/text/NearestNames.h"

#include <algorithm>
#include <cctype>
#include <limits>

namespace tolvek_sim {

namespace {

char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

/// The name without the prefix that a whole family of names shares.
std::string_view withoutPrefix(std::string_view name) {
  for (const std::string_view prefix : {"tolvek_", "sim_", "--"}) {
    if (name.starts_with(prefix)) return name.substr(prefix.size());
  }
  return name;
}

}  // namespace

std::size_t editDistance(std::string_view a, std::string_view b) {
  // Rows of the distance table between the prefixes of a and b: the one two rows back is
  // needed for swaps.
  const std::size_t width = b.size() + 1;
  std::vector<std::size_t> previous2(width), previous(width), current(width);
  // From an empty text, the first j letters of b take j additions.
  for (std::size_t j = 0; j < width; ++j) previous[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    current[0] = i;
    for (std::size_t j = 1; j < width; ++j) {
      const bool same = lower(a[i - 1]) == lower(b[j - 1]);
      current[j] =
          std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + (same ? 0 : 1)});
      if (i > 1 && j > 1 && lower(a[i - 1]) == lower(b[j - 2]) &&
          lower(a[i - 2]) == lower(b[j - 1])) {
        current[j] = std::min(current[j], previous2[j - 2] + 1);
      }
    }
    // After both swaps the row just filled is in previous and the one before it in previous2;
    // current holds an old row to overwrite.
    previous2.swap(previous);
    previous.swap(current);
  }
  return previous[b.size()];
}

std::vector<std::string> nearestNames(std::string_view word,
                                      const std::vector<std::string>& names) {
  constexpr std::size_t kMostShown = 3;
  // A word of up to five letters allows one step, one of eight letters two.
  const std::size_t allowed = std::max<std::size_t>(1, word.size() / 3);
  std::size_t best = std::numeric_limits<std::size_t>::max();
  std::vector<std::string> nearest;
  for (const std::string& name : names) {
    // A name that goes on where the word stops is one step away.
    const std::size_t begun = word.size() >= 3 && name.starts_with(word) ? 1 : allowed + 1;
    // For "tik", sim_tick is five steps away as a whole but one without its prefix, so it counts
    // as one.
    const std::size_t distance =
        std::min({editDistance(word, name), editDistance(word, withoutPrefix(name)), begun});
    if (distance > allowed || distance > best) continue;
    // A closer name drops those found so far; a tie joins them while there is room.
    if (distance < best) {
      best = distance;
      nearest.clear();
    }
    if (nearest.size() < kMostShown) nearest.push_back(name);
  }
  return nearest;
}

std::string didYouMean(std::string_view word, const std::vector<std::string>& names) {
  const std::vector<std::string> nearest = nearestNames(word, names);
  if (nearest.empty()) return "";
  std::string hint = "; did you mean ";
  for (std::size_t i = 0; i < nearest.size(); ++i) {
    if (i > 0) hint += i + 1 == nearest.size() ? " or " : ", ";
    hint += nearest[i];
  }
  return hint + "?";
}

}  // namespace tolvek_sim
