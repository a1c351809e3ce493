// The known names nearest to a word that names nothing, for a "did you mean" hint.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tolvek_sim {

/// The steps from one text to the other, ignoring case: a letter added, dropped, changed,
/// or swapped with its neighbour.
std::size_t editDistance(std::string_view a, std::string_view b);

/// The known names nearest to a word that names nothing, for a hint: those at the smallest
/// edit distance, when it is at most a third of the word's length (at least 1); at most
/// three, in the order given. A name also counts without its prefix ("tolvek_", "sim_",
/// "--"), so that "tick" finds "sim_tick", and a name that the word begins (of three
/// letters or more) is one step away.
std::vector<std::string> nearestNames(std::string_view word, const std::vector<std::string>& names);

/// "; did you mean tolvek_bouncyness?" or "; did you mean a, b or c?", to end a message
/// about `word`; empty when no name is near.
std::string didYouMean(std::string_view word, const std::vector<std::string>& names);

}  // namespace tolvek_sim
