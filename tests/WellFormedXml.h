// A check that every tag of a written picture is closed, and in order.
#pragma once

#include <string>
#include <vector>

namespace tolvek::test {

/// True when every tag of `xml` is closed in order (no comments or CDATA expected).
inline bool wellFormed(const std::string& xml, std::string& problem) {
  std::vector<std::string> open;
  std::size_t at = xml.find("?>");
  if (xml.rfind("<?xml", 0) != 0 || at == std::string::npos) {
    problem = "no XML declaration";
    return false;
  }
  // The search starts at the "?>" found above, so the declaration's own "<" is not taken for a
  // tag.
  while ((at = xml.find('<', at)) != std::string::npos) {
    const std::size_t end = xml.find('>', at);
    if (end == std::string::npos) {
      problem = "a tag is not closed";
      return false;
    }
    const std::string tag = xml.substr(at + 1, end - at - 1);
    at = end + 1;
    if (tag.starts_with('/')) {
      if (open.empty() || open.back() != tag.substr(1)) {
        problem = "</" + tag.substr(1) + "> closes " + (open.empty() ? "nothing" : open.back());
        return false;
      }
      open.pop_back();
    } else if (!tag.ends_with('/')) {
      // Attributes are cut off at the first space; without one, npos as the length keeps the whole
      // tag.
      open.push_back(tag.substr(0, tag.find(' ')));
    }
  }
  if (!open.empty()) problem = "<" + open.back() + "> is never closed";
  return open.empty();
}

}  // namespace tolvek::test
