// Why a simulator command did not run: its words did not fit the usage, or it failed for a reason.
#pragma once

#include <optional>
#include <string>
#include <utility>

namespace tolvek_sim {

/// Why a simulator command did not run.
struct CommandError {
  enum class Kind {
    WrongArguments,  ///< the arguments do not fit the command's usage, which is reported
    Failed,          ///< it could not run, for the reason given
  };

  static CommandError wrongArguments() { return {Kind::WrongArguments, {}}; }
  static CommandError failed(std::string reason) { return {Kind::Failed, std::move(reason)}; }

  Kind kind;
  std::string reason;  ///< why it failed; empty for wrong arguments
};

/// What a simulator command gives back: nothing when it ran.
using CommandResult = std::optional<CommandError>;

}  // namespace tolvek_sim
