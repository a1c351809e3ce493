// The HTTP side of a connection: each request read within its bounds, checked, and answered
// with the page, a download, a refusal or the page's socket.
#include "tolvek-sim/live/server/HttpSession.h"

#include <chrono>
#include <string>
#include <string_view>

#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>
#include <boost/beast/websocket/rfc6455.hpp>

#include "tolvek-sim/live/PageMessage.h"
#include "tolvek-sim/live/server/Downloads.h"
#include "tolvek-sim/live/server/WebSocketSession.h"

namespace tolvek_sim::server {

namespace {

/// How long a browser may take to send a whole request or open the socket.
constexpr std::chrono::seconds kRequestTime{30};

}  // namespace

// The oldest takes itself out of the list: its close() reaches stopWaiting(), which calls leave().
// With 64 waiting, that leaves 63 and the insert makes 64 again. The iterator returned stays valid
// while others come and go, as std::list moves no elements, so a session can keep it as its place.
WaitingConnections::Place WaitingConnections::join(HttpSession* connection) {
  if (waiting_.size() >= kMost) waiting_.front()->close();
  return waiting_.insert(waiting_.end(), connection);
}

void WaitingConnections::closeOldest() {
  if (!waiting_.empty()) waiting_.front()->close();
}

HttpSession::HttpSession(const ServerParts& parts, tcp::socket socket)
    : parts_(parts), stream_(std::move(socket)) {}

// The waiting list holds plain pointers, so a session must not end while its entry is still there.
HttpSession::~HttpSession() { stopWaiting(); }

// Separate from the constructor because read() calls shared_from_this(), which needs a shared_ptr
// to own the session already.
void HttpSession::run() {
  waitingAt_ = parts_.waiting.join(this);
  isWaiting_ = true;
  read();
}

// May run more than once: closing the stream aborts a pending read, whose handler still runs and
// has onRead() call this again. The second call finds no place to give up, and its socket errors
// are ignored.
void HttpSession::close() {
  stopWaiting();
  beast::error_code ignored;
  stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
  stream_.close();
}

void HttpSession::read() {
  // A Beast parser reads one message, so each request gets a new one. buffer_ is kept, since it
  // may already hold the start of the next request.
  parser_.emplace();
  parser_->header_limit(kMaxPageMessage);
  parser_->body_limit(kMaxPageMessage);
  // This also bounds how long a kept-alive connection may idle before its next request, and it
  // runs on while the answer is written, until the next read() sets it anew.
  stream_.expires_after(kRequestTime);
  http::async_read(
      stream_, buffer_, *parser_,
      [self = shared_from_this()](beast::error_code error, std::size_t) { self->onRead(error); });
}

void HttpSession::onRead(beast::error_code error) {
  // The peer left, the time ran out or close() aborted the read: nobody is there to answer, and
  // the session is told nothing.
  if (error == http::error::end_of_stream || error == net::error::operation_aborted ||
      error == beast::error::timeout || error == net::error::connection_reset ||
      error == net::error::eof) {
    close();
    return;
  }
  if (error) {
    parts_.problem("request", "a request was not HTTP or held over " +
                                  std::to_string(kMaxPageMessage) + " bytes: " + error.message());
    // The version is given as 11 (HTTP/1.1) because a request that failed to parse has none to
    // rely on.
    respond(refusal(http::status::bad_request, 11, "tolvek-sim: the request is not understood"));
    return;
  }
  // Refers into parser_, so it holds until the next read() replaces the parser.
  const Request& request = parser_->get();
  // Comes before the branch, so that pages, downloads and upgrades all pass the same host check.
  if (!namesThisMachine(request)) return;
  if (websocket::is_upgrade(request)) {
    upgrade(request);
    return;
  }
  serve(request);
}

bool HttpSession::namesThisMachine(const Request& request) {
  // HTTP asks for a 400 when a request names its host twice; which one a proxy or a check
  // takes is not for the request to choose.
  if (request.count(http::field::host) > 1) {
    parts_.problem("hosts", "a request named its host twice; it was refused");
    respond(refusal(http::status::bad_request, request.version(),
                    "tolvek-sim: a request names one host"));
    return false;
  }
  // A missing Host reads as an empty string and is judged as one.
  const auto host = request[http::field::host];
  if (!hostAllowed({host.data(), host.size()}, parts_.listening)) {
    // Quotes at most 80 characters, as the sender chooses the length.
    parts_.problem("host", "a request named the host \"" + std::string(host.substr(0, 80)) +
                               "\", which is not this machine's; it was refused");
    respond(refusal(http::status::forbidden, request.version(),
                    "tolvek-sim answers only at " + answeredAt(parts_.listening)));
    return false;
  }
  return true;
}

void HttpSession::serve(const Request& request) {
  if (request.method() != http::verb::get && request.method() != http::verb::head) {
    respond(refusal(http::status::method_not_allowed, request.version(),
                    "tolvek-sim serves its page to GET only"));
    return;
  }
  // Only a GET takes the download: a HEAD leaves it offered, while a second GET finds nothing and
  // falls through to the 404. The shared pointer keeps the body alive once it is no longer
  // offered.
  if (auto download = parts_.downloads.find({request.target().data(), request.target().size()},
                                            request.method() == http::verb::get)) {
    respond(downloadAnswer(request, std::move(download)));
    return;
  }
  // The whole target is compared, query included: "/?a=1" is not found.
  if (request.target() != "/" && request.target() != "/index.html") {
    respond(
        refusal(http::status::not_found, request.version(), "tolvek-sim serves one page, at /"));
    return;
  }
  respond(pageAnswer(request, parts_.page));
}

// Checks the path, then the origin, then the token. A refusal is an ordinary HTTP answer, after
// which the connection still counts as waiting; only passing all three hands the socket over.
void HttpSession::upgrade(const Request& request) {
  if (request.target() != "/socket") {
    respond(
        refusal(http::status::not_found, request.version(), "the session's socket is at /socket"));
    return;
  }
  const auto origin = request[http::field::origin];
  if (!originAllowed({origin.data(), origin.size()}, parts_.listening)) {
    parts_.problem("origin", "a socket was asked for from the origin \"" +
                                 std::string(origin.substr(0, 80)) +
                                 "\", not the page's own; it was refused");
    respond(refusal(http::status::forbidden, request.version(),
                    "tolvek-sim opens its socket to its own page only"));
    return;
  }
  // Headers of a list given twice are one list, and a token in each is two tokens.
  std::string protocols;
  // Two headers "a" and "b" become "a, b", the form a single header would have.
  const auto [first, last] = request.equal_range(http::field::sec_websocket_protocol);
  for (auto field = first; field != last; ++field) {
    if (!protocols.empty()) protocols += ", ";
    protocols.append(field->value().data(), field->value().size());
  }
  const std::optional<std::string_view> token = offeredToken(protocols);
  if (!token || !parts_.token.matches(*token)) {
    parts_.problem("token", std::string("a page asked for the socket ") +
                                (token ? "with a wrong token" : "without the token") +
                                "; it was refused");
    respond(refusal(http::status::forbidden, request.version(),
                    "tolvek-sim opens its socket only with the token of the address it printed"));
    return;
  }
  // The HTTP deadline must not follow the socket into its long life, and the place is given up so
  // that closeOldest() can no longer pick this session. With no further read started here, the
  // session ends once its last holder lets go.
  stream_.expires_never();
  stopWaiting();
  auto socket = std::make_shared<WebSocketSession>(parts_, stream_.release_socket());
  socket->accept(request);
}

void HttpSession::respond(Answer answer) {
  // async_write keeps only a reference to the response, so the handler shares ownership of it
  // until the write is done.
  auto shared = std::make_shared<Answer>(std::move(answer));
  http::async_write(stream_, shared->response,
                    [self = shared_from_this(), shared](beast::error_code error, std::size_t) {
                      // Without keep-alive the end of the connection ends the exchange; otherwise
                      // read() starts the next round.
                      if (error || !shared->response.keep_alive()) {
                        self->close();
                        return;
                      }
                      self->read();
                    });
}

void HttpSession::stopWaiting() {
  // The exchange lets only the first call erase the place: close(), upgrade() and the destructor
  // may each come here, and erasing an iterator twice is undefined.
  if (!std::exchange(isWaiting_, false)) return;
  parts_.waiting.leave(waitingAt_);
}

}  // namespace tolvek_sim::server
