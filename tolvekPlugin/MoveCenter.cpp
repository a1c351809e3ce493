#include <string>

#include "tolvekPlugin/tolvekPlugin.h"

namespace {

/// Removes spaces (code 32 only) from both ends of `s`. A text of spaces only stays as it is.
void trimSpaces(std::string& s) {
  const std::size_t first = s.find_first_not_of(' ');
  if (first == std::string::npos) return;
  s.erase(0, first);
  s.erase(s.find_last_not_of(' ') + 1);
}

}  // namespace

// The value reads as an axis letter and a whole amount: "x 300", "z-50". The errors of the
// standard library's at() and stoi() leave this handler for the host to report; each is
// raised before the box is touched.
void tolvekPlugin::onMoveCenterChanged(const std::string&, CVarWrapper cvar) {
  std::string value = cvar.getStringValue();
  trimSpaces(value);
  const char axis = value.at(0);
  std::string amountText = value.substr(1);
  trimSpaces(amountText);
  // The amount is read before the letter is looked at, so "X abc" fails as well.
  const auto amount = static_cast<float>(std::stoi(amountText));
  switch (axis) {
    case 'x':
      box.center.x += amount;
      break;
    case 'y':
      box.center.y += amount;
      break;
    case 'z':
      box.center.z += amount;
      break;
    default:
      return;
  }
  box.recompute();
}
