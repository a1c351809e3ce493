#pragma once

#include <istream>
#include <optional>
#include <ostream>
#include <string>

#include "tolvek-sim/console/LineSource.h"

namespace tolvek_sim {

/// The lines of a script read from a stream, named `name` in errors.
class ScriptLines final : public LineSource {
 public:
  ScriptLines(std::istream& in, std::string name) : in_(in), name_(std::move(name)) {}

  std::optional<std::string> next() override;
  bool typed() const override { return false; }
  const std::string& name() const override { return name_; }

 private:
  std::istream& in_;
  std::string name_;
};

/// Lines typed at a terminal without line editing: a prompt on `prompt`, then a line read
/// from `in`. At the end of the input the prompt's line is ended, so that what follows
/// starts on a line of its own.
class TypedLines final : public LineSource {
 public:
  TypedLines(std::istream& in, std::ostream& prompt) : in_(in), prompt_(prompt) {}

  std::optional<std::string> next() override;
  bool typed() const override { return true; }
  const std::string& name() const override { return name_; }

 private:
  std::istream& in_;
  std::ostream& prompt_;
  std::string name_;
};

/// The prompt of a typed session.
inline constexpr const char* kPrompt = "tolvek-sim> ";

}  // namespace tolvek_sim
