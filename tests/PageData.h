// The JSON data of a replay page, read out of its element #replay-data.
#pragma once

#include <optional>
#include <string>

#include "JsonValue.h"

namespace tolvek::test {

/// The data of a replay page, the JSON in its element #replay-data; nothing when there is
/// none or it is not JSON.
inline std::optional<JsonValue> pageData(const std::string& page) {
  const std::string open = "<script id=\"replay-data\" type=\"application/json\">";
  const std::size_t start = page.find(open);
  if (start == std::string::npos) return std::nullopt;
  const std::size_t from = start + open.size();
  return JsonReader::parse(page.substr(from, page.find("</script>", from) - from));
}

}  // namespace tolvek::test
