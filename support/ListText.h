// Words listed in a sentence: "a, b or c".
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace support {

/// `words` as a sentence lists them: a comma between each two, and `last` (" or ", " nor ")
/// before the last one. Empty for no words.
std::string listedWords(const std::vector<std::string>& words, std::string_view last);

}  // namespace support
