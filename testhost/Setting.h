// One console setting as the host keeps it: its text, its limits or choices, and its handlers.
#pragma once

#include <string>
#include <vector>

#include "host/Console.h"

namespace testhost {

/// One console setting as the host keeps it.
struct Setting {
  std::string name;          ///< what the user types
  std::string value;         ///< the text it holds now
  std::string defaultValue;  ///< the text it held when registered
  std::string description;   ///< shown to the user
  bool searchable = false;   ///< listed by the console's search
  bool hasMin = false;       ///< `min` holds
  float min = 0;             ///< the lowest number it takes, when `hasMin`
  bool hasMax = false;       ///< `max` holds
  float max = 0;             ///< the highest number it takes, when `hasMax`
  bool save = false;         ///< kept between sessions
  bool host = false;         ///< the host's own, which no plug-in registered: an unload keeps it
  std::vector<host::ChangeHandler> handlers;  ///< run after every change, in order
  std::vector<std::string> choices;           ///< the only texts it takes, when not empty

  /// A setting with a limit on holds numbers only.
  bool numeric() const { return hasMin || hasMax; }
};

/// One console command as the host keeps it.
struct Command {
  std::string name;              ///< what the user types
  std::string description;       ///< shown to the user
  std::uint8_t permission = 0;   ///< as the plug-in registered it; this host ignores it
  host::CommandHandler handler;  ///< runs with the words after the name
};

}  // namespace testhost
