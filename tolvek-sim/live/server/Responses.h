// The server's answers to HTTP requests: a refusal for a person, the page, a download; each
// a response whose body points into bytes it holds or that outlive it.
#pragma once

#include <memory>
#include <string>

#include <boost/beast/http/message.hpp>
#include <boost/beast/http/span_body.hpp>
#include <boost/beast/http/status.hpp>
#include <boost/beast/http/string_body.hpp>

#include "tolvek-sim/live/server/Downloads.h"
#include "tolvek-sim/live/server/Net.h"

namespace tolvek_sim::server {

/// A request as the server reads it, whole.
using Request = http::request<http::string_body>;

/// A response and what holds the bytes its body points to, kept until it is written: one
/// kind of response for every answer, so that one write serves them all.
struct Answer {
  http::response<http::span_body<const char>> response;
  std::shared_ptr<const void> body;  ///< the body's bytes, or null when they outlive the server
};

/// A short text for a person, closing the connection.
Answer refusal(http::status status, unsigned version, std::string text);

/// The page `html`, which outlives the server's connections, to GET or HEAD `request`, kept
/// from caches, other sites' frames and anything it does not load itself.
Answer pageAnswer(const Request& request, const std::string& html);

/// `download`, whole, from its one copy, to GET or HEAD `request`, as an attachment.
Answer downloadAnswer(const Request& request, std::shared_ptr<const Download> download);

}  // namespace tolvek_sim::server
