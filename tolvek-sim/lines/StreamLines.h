// Lines read from a stream, each at most 1 MiB, ended by a line too long, a failure or a stop.
#pragma once

#include <cstddef>
#include <istream>
#include <optional>
#include <ostream>
#include <string>

#include "tolvek-sim/lines/LineSource.h"

namespace tolvek_sim {

/// The longest line read from a stream: more is no line a person wrote.
inline constexpr std::size_t kMostLineBytes = std::size_t{1} << 20;

/// Lines read from a stream, each at most kMostLineBytes. A line too long ends them, and so
/// does a read that failed (when the stream is an InputFile) or a stop asked for while
/// reading: what was read of that line is dropped.
class StreamLines {
 public:
  explicit StreamLines(std::istream& in) : in_(in) {}

  /// The next line without its end; nothing once the lines have ended.
  std::optional<std::string> next();
  /// Why the lines ended before the input did, as LineSource::failure() says.
  const std::optional<std::string>& failure() const { return failure_; }

 private:
  std::istream& in_;
  std::optional<std::string> failure_;
};

/// The lines of a script read from a stream, named `name` in errors.
class ScriptLines final : public LineSource {
 public:
  ScriptLines(std::istream& in, std::string name) : lines_(in), name_(std::move(name)) {}

  std::optional<std::string> next() override { return lines_.next(); }
  bool typed() const override { return false; }
  const std::string& name() const override { return name_; }
  std::optional<std::string> failure() const override { return lines_.failure(); }

 private:
  StreamLines lines_;
  std::string name_;
};

/// Lines typed at a terminal without line editing: a prompt on `prompt`, then a line read
/// from `in`. When the prompt is in sight (`prompted`: `prompt` is the terminal typed at),
/// Ctrl-C drops the line being typed and prompts anew; elsewhere it ends the lines, the stop
/// left for the session to see. At the end of the input the prompt's line is ended, so that
/// what follows starts on a line of its own.
class TypedLines final : public LineSource {
 public:
  TypedLines(std::istream& in, std::ostream& prompt, bool prompted)
      : in_(in), lines_(in), prompt_(prompt), prompted_(prompted) {}

  std::optional<std::string> next() override;
  bool typed() const override { return true; }
  bool prompted() const override { return prompted_; }
  const std::string& name() const override { return name_; }
  std::optional<std::string> failure() const override { return lines_.failure(); }

 private:
  std::istream& in_;
  StreamLines lines_;
  std::ostream& prompt_;
  bool prompted_;
  std::string name_;
};

/// The prompt of a typed session.
inline constexpr const char* kPrompt = "tolvek-sim> ";

}  // namespace tolvek_sim
