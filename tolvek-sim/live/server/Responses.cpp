// The server's answers: each sets what the browser must keep to (no cache, no sniffing, no
// referrer) and whether the connection stays open.
#include "tolvek-sim/live/server/Responses.h"

#include <utility>

namespace tolvek_sim::server {

namespace {

/// The body `bytes`, to a GET; a HEAD is told its length alone.
void setBody(http::response<http::span_body<const char>>& response, http::verb method,
             const std::string& bytes) {
  // For a page of 5000 bytes, GET points the body at them and prepare_payload() sets
  // Content-Length to 5000. For HEAD the body stays empty, so the length has to be set to 5000
  // afterwards, or it would describe the empty body.
  if (method == http::verb::get) response.body() = {bytes.data(), bytes.size()};
  response.prepare_payload();
  if (method == http::verb::head) response.content_length(bytes.size());
}

}  // namespace

Answer refusal(http::status status, unsigned version, std::string text) {
  Answer answer{{status, version}, nullptr};
  http::response<http::span_body<const char>>& response = answer.response;
  response.set(http::field::server, "tolvek-sim");
  response.set(http::field::content_type, "text/plain; charset=utf-8");
  response.set(http::field::cache_control, "no-store");
  response.keep_alive(false);
  auto body = std::make_shared<const std::string>(std::move(text) + "\n");
  response.body() = {body->data(), body->size()};
  response.prepare_payload();
  // The span points into the string that `body` owns. Moving the shared pointer leaves that string
  // where it is, so the span stays valid for as long as the answer is kept.
  answer.body = std::move(body);
  return answer;
}

// Leaves Answer::body null: nothing here keeps `html` alive, so the caller must.
Answer pageAnswer(const Request& request, const std::string& html) {
  Answer answer{{http::status::ok, request.version()}, nullptr};
  http::response<http::span_body<const char>>& response = answer.response;
  response.set(http::field::server, "tolvek-sim");
  response.set(http::field::content_type, "text/html; charset=utf-8");
  response.set(http::field::cache_control, "no-store");
  response.set("Referrer-Policy", "no-referrer");
  response.set("X-Content-Type-Options", "nosniff");
  // Only inline scripts and styles run, and images come from data: or blob: URLs, so a page that
  // starts loading a script, style sheet or font by URL needs a change here. The last three
  // directives are spelled out because they do not fall back to default-src.
  response.set("Content-Security-Policy",
               "default-src 'none'; script-src 'unsafe-inline'; style-src 'unsafe-inline'; "
               "img-src data: blob:; connect-src 'self'; frame-ancestors 'none'; "
               "base-uri 'none'; form-action 'none'");
  response.keep_alive(request.keep_alive());
  setBody(response, request.method(), html);
  return answer;
}

Answer downloadAnswer(const Request& request, std::shared_ptr<const Download> download) {
  Answer answer{{http::status::ok, request.version()}, nullptr};
  http::response<http::span_body<const char>>& response = answer.response;
  response.set(http::field::server, "tolvek-sim");
  response.set(http::field::content_type, "text/html; charset=utf-8");
  response.set(http::field::content_disposition,
               "attachment; filename=\"" + download->fileName + "\"");
  response.set(http::field::cache_control, "no-store");
  response.set("Referrer-Policy", "no-referrer");
  response.set("X-Content-Type-Options", "nosniff");
  response.keep_alive(request.keep_alive());
  setBody(response, request.method(), download->body);
  // Shares ownership of the download whose bytes the span points to, so they last until the write
  // ends even if the other owners let go. Moved last, as the lines above still read through
  // `download`.
  answer.body = std::move(download);
  return answer;
}

}  // namespace tolvek_sim::server
