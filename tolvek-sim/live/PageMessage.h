// The messages a page sends the session, and the reason the page is told of one refused.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>

namespace tolvek_sim {

/// The most bytes a request or a message from a page may hold.
inline constexpr std::size_t kMaxPageMessage = 64 * 1024;

/// What a page asks of the session, one JSON object a message:
///   {"type":"line","text":"tolvek_x_size 600"}   runs a console line
///   {"type":"quiet","text":"tolvek_x_size 610"}  sets a setting without echoing the line in
///                                               the log: a slider as it is dragged
///   {"type":"camera","text":"X Y Z TX TY TZ F"}  moves the camera, the page's own view, as
///                                               sim_camera does, without echoing it
///   {"type":"complete","text":"tolvek_x"}       completes the line's last word
///   {"type":"replay"}                           sends the replay page of the session so far
struct PageMessage {
  enum class Kind { Line, Quiet, Camera, Complete, Replay };
  Kind kind;
  std::string text;  ///< the line, for Line, Quiet and Complete; sim_camera's words, for Camera
};

/// The message `json` holds, or the reason it is none: not JSON, not one object of strings,
/// numbers, booleans and nulls (nothing nested), a field twice, or an unknown type or a field
/// missing or of the wrong kind. Fields it does not know are left aside. Reads at most
/// kMaxPageMessage bytes, with nlohmann-json's parser, which stops at the first value nested;
/// the reason comes of the kind of value refused, or of the error's id and where in the
/// message the parser stopped (JsonErrorPlace), never of the parser's words, so that another
/// version of it tells the pages the same.
std::variant<PageMessage, std::string> parsePageMessage(std::string_view json);

}  // namespace tolvek_sim
