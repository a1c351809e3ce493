// Where the host's errors and notices go, one line each, and what a plug-in's handler threw.
#pragma once

#include <functional>
#include <string>

namespace testhost {

/// Receives each error the host reports: a refused value, a handler or command that threw,
/// a library that could not be loaded. One call per error, with one line of text.
using ErrorSink = std::function<void(const std::string& message)>;

/// Receives each notice the host gives: something it changed on its own that the user should
/// know of, such as a value clamped to a limit. One call per notice, with one line of text.
using NoticeSink = std::function<void(const std::string& message)>;

/// What a plug-in's handler threw: the kind of error, for those who check it, and its text,
/// for a person.
struct HandlerFailure {
  enum class Kind {
    InvalidArgument,  ///< std::invalid_argument
    OutOfRange,       ///< std::out_of_range
    OtherException,   ///< any other std::exception
    Unknown,          ///< anything else
  };
  Kind kind;
  std::string text;  ///< its what(), or a sentence saying it gave no reason
};

/// The exception being handled. Call only from inside a catch block.
HandlerFailure currentFailure();

/// "tolvek_move_center: "x" has no amount": `failure`'s text for a message about `subject`,
/// which it starts with; the text already names the subject when it is a plug-in's own.
std::string failureMessage(const std::string& subject, const HandlerFailure& failure);

}  // namespace testhost
