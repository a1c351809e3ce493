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

/// Describes the exception being handled, for an error message: its type where it is one
/// of the standard library's, and its text. Call only from inside a catch block.
std::string describeCurrentException();

}  // namespace testhost
