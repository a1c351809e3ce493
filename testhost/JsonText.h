#pragma once

#include <string>
#include <string_view>

namespace testhost {

/// Appends `text` to `out` as a JSON string, quotes included. Bytes that are not UTF-8
/// become U+FFFD, so that the result is always valid JSON.
void appendJsonString(std::string& out, std::string_view text);

/// Appends a float as the shortest text that reads back as the same float; null for NaN and
/// the infinities, which JSON cannot hold.
void appendJsonNumber(std::string& out, float value);

}  // namespace testhost
