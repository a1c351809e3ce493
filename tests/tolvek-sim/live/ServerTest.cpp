// tolvek-sim --serve's protocol, through a Beast client against the program itself: who may
// open the socket, what a page may send, and that none of it stops the session's ticks or
// grows its memory.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <memory>
#include <ostream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "tolvek-sim/live/ServedSession.h"

namespace tolvek::server_test {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::string_literals;

/// What `session` printed, once it holds `text` or kPatience has passed: its log is written
/// by a thread of its own, after the session has dealt with what it logs.
std::string outputOnceItHolds(const ServedSession& session, const std::string& text) {
  const auto deadline = Clock::now() + std::chrono::duration<double>(kPatience);
  while (session.output().find(text) == std::string::npos && Clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return session.output();
}

/// One session for the fast tests, started once.
class ServerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    session_ = std::make_unique<ServedSession>("protocol");
    started_ = Clock::now();
  }
  static void TearDownTestSuite() { session_.reset(); }

  /// A client whose socket is open and whose hello has come.
  static std::unique_ptr<Client> openPage() {
    auto client = std::make_unique<Client>(session_->port());
    EXPECT_FALSE(client->open(pageHandshake(*session_)));
    EXPECT_TRUE(client->readType("hello"));
    return client;
  }

  /// The session's tick now, as a frame tells it.
  static std::int64_t tickNow() {
    std::unique_ptr<Client> client = openPage();
    const std::optional<std::string> frame = client->readType("frame");
    return frame ? tickOf(*frame) : -1;
  }

  static std::unique_ptr<ServedSession> session_;
  static Clock::time_point started_;
};
std::unique_ptr<ServedSession> ServerTest::session_;
Clock::time_point ServerTest::started_;

/// A handshake that the session must refuse, made of a good one.
struct Refusal {
  const char* name;
  void (*spoil)(Handshake& handshake, const ServedSession& session);
  friend void PrintTo(const Refusal& refusal, std::ostream* os) { *os << refusal.name; }
};

class RefusedHandshake : public ServerTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(RefusedHandshake, IsRefusedBeforeTheSocketOpens) {
  Handshake handshake = pageHandshake(*session_);
  GetParam().spoil(handshake, *session_);
  Client client(session_->port());
  const Failure error = client.open(handshake);
  EXPECT_EQ(error.kind, Failure::Kind::Declined) << error.message;
}

INSTANTIATE_TEST_SUITE_P(
    Server, RefusedHandshake,
    ::testing::Values(
        Refusal{"WrongToken",
                [](Handshake& h, const ServedSession&) {
                  h.protocols = "tolvek, token-" + std::string(32, 'a');
                }},
        Refusal{"TokenOneDigitOff",
                [](Handshake& h, const ServedSession& s) {
                  std::string token = s.token();
                  token.back() = token.back() == '0' ? '1' : '0';
                  h.protocols = "tolvek, token-" + token;
                }},
        Refusal{"TokenShortOfItsLastDigit",
                [](Handshake& h, const ServedSession& s) {
                  h.protocols = "tolvek, token-" + s.token().substr(0, 31);
                }},
        Refusal{"TheTokensFirstHalf",
                [](Handshake& h, const ServedSession& s) {
                  h.protocols = "tolvek, token-" + s.token().substr(0, 16);
                }},
        Refusal{"TokenWithADigitMore",
                [](Handshake& h, const ServedSession& s) {
                  h.protocols = "tolvek, token-" + s.token() + "0";
                }},
        Refusal{"EmptyToken",
                [](Handshake& h, const ServedSession&) { h.protocols = "tolvek, token-"; }},
        Refusal{"NoToken", [](Handshake& h, const ServedSession&) { h.protocols = "tolvek"; }},
        Refusal{"TokenWithoutTheSubprotocol",
                [](Handshake& h, const ServedSession& s) { h.protocols = "token-" + s.token(); }},
        Refusal{"RebindingHost",
                [](Handshake& h, const ServedSession& s) {
                  h.host = "attacker.example:" + std::to_string(s.port());
                }},
        Refusal{"HostOnAnotherPort",
                [](Handshake& h, const ServedSession&) { h.host = "127.0.0.1:1"; }},
        Refusal{"TwoHostHeaders",
                [](Handshake& h, const ServedSession&) {
                  h.more = {{"Host", "attacker.example"}};
                }},
        Refusal{"TwoTokens",
                [](Handshake& h, const ServedSession& s) {
                  h.protocols = "tolvek, token-" + s.token() + ", token-" + std::string(32, 'a');
                }},
        Refusal{
            "TheTokenTwice",
            [](Handshake& h, const ServedSession& s) { h.protocols += ", token-" + s.token(); }},
        Refusal{"ATokenInEachOfTwoProtocolHeaders",
                [](Handshake& h, const ServedSession& s) {
                  h.more = {{"Sec-WebSocket-Protocol", "token-" + s.token()}};
                }},
        Refusal{"ForeignOrigin",
                [](Handshake& h, const ServedSession&) { h.origin = "http://attacker.example"; }},
        Refusal{"NoOrigin", [](Handshake& h, const ServedSession&) { h.origin.clear(); }},
        Refusal{"SecureOriginOfAnotherScheme",
                [](Handshake& h, const ServedSession& s) { h.origin = "https://" + s.host(); }}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return info.param.name; });

TEST_F(ServerTest, ThePageOpensWithItsTokenFromEachNameOfThisMachine) {
  for (const std::string name : {"127.0.0.1", "localhost", "[::1]"}) {
    const std::string host = name + ":" + std::to_string(session_->port());
    Client client(session_->port());
    EXPECT_FALSE(client.open({host, "http://" + host, "tolvek, token-" + session_->token()}))
        << name;
    const std::optional<std::string> hello = client.readType("hello");
    ASSERT_TRUE(hello) << name;
    EXPECT_NE(hello->find("\"name\":\"tolvek_x_size\""), std::string::npos);
    EXPECT_TRUE(client.readType("frame")) << name;
  }
}

TEST_F(ServerTest, ThePageHoldsNoTokenAndForeignHostsGetNoPage) {
  const std::string page =
      rawExchange(session_->port(),
                  "GET / HTTP/1.1\r\nHost: " + session_->host() + "\r\nConnection: close\r\n\r\n");
  EXPECT_TRUE(page.starts_with("HTTP/1.1 200")) << page.substr(0, 200);
  EXPECT_NE(page.find("<title>tolvek-sim live</title>"), std::string::npos);
  EXPECT_EQ(page.find(session_->token()), std::string::npos);
  EXPECT_NE(page.find("Referrer-Policy: no-referrer"), std::string::npos);
  const std::string foreign = rawExchange(
      session_->port(), "GET / HTTP/1.1\r\nHost: attacker.example\r\nConnection: close\r\n\r\n");
  EXPECT_TRUE(foreign.starts_with("HTTP/1.1 403")) << foreign.substr(0, 200);
  const std::string twice =
      rawExchange(session_->port(), "GET / HTTP/1.1\r\nHost: " + session_->host() +
                                        "\r\nHost: attacker.example\r\nConnection: close\r\n\r\n");
  EXPECT_TRUE(twice.starts_with("HTTP/1.1 400")) << twice.substr(0, 200);
}

// Served beyond the loopback, the page opens by the machine's own name, and the warning
// says which names are answered.
TEST(ServerBeyondLoopback, AnswersToTheMachinesNameAndSaysWhichNamesItAnswers) {
  ServedSession session("beyond", {"--serve-address", "0.0.0.0"});
  char name[256] = {};
  ASSERT_EQ(gethostname(name, sizeof name - 1), 0);
  const std::string port = ":" + std::to_string(session.port());
  const std::string host = name + port;
  Client client(session.port());
  EXPECT_FALSE(client.open({host, "http://" + host, "tolvek, token-" + session.token()}));
  EXPECT_TRUE(client.readType("hello"));
  Client foreign(session.port());
  const Failure refused = foreign.open({"attacker.example" + port,
                                        "http://attacker.example" + port,
                                        "tolvek, token-" + session.token(),
                                        {}});
  EXPECT_EQ(refused.kind, Failure::Kind::Declined) << refused.message;
  const std::string output = session.output();
  EXPECT_NE(output.find("it answers at 127.0.0.1" + port + ", localhost" + port), std::string::npos)
      << output;
  EXPECT_NE(output.find(host), std::string::npos) << output;
}

TEST_F(ServerTest, MalformedOrOversizedRequestsAreRefusedAndLoggedOnce) {
  const std::string garbage = rawExchange(session_->port(), "\x16\x03\x01 not HTTP at all\r\n\r\n");
  EXPECT_TRUE(garbage.starts_with("HTTP/1.1 400")) << garbage.substr(0, 200);
  const std::string huge = "GET / HTTP/1.1\r\nHost: " + session_->host() +
                           "\r\nX-Filler: " + std::string(70 * 1024, 'x') + "\r\n\r\n";
  EXPECT_TRUE(rawExchange(session_->port(), huge).starts_with("HTTP/1.1 400"));
  rawExchange(session_->port(), "\x16\x03\x01 again\r\n\r\n");
  // A line from a page, which the session takes after the requests' refusals: once its echo
  // is in the log, so is any refusal told again.
  const std::unique_ptr<Client> page = openPage();
  page->send(R"({"type":"line","text":"sim_echo after the requests"})");
  const std::string log = outputOnceItHolds(*session_, "\nafter the requests\n");
  const std::string told = "a request was not HTTP or held over 65536 bytes";
  const std::size_t first = log.find(told);
  EXPECT_NE(first, std::string::npos) << log;
  EXPECT_EQ(log.find(told, first + 1), std::string::npos) << log;
}

/// A message a page may send that the session does not understand.
struct BadMessage {
  const char* name;
  const char* text;
};

class BadPageMessage : public ServerTest, public ::testing::WithParamInterface<BadMessage> {};

TEST_P(BadPageMessage, IsAnsweredWithAnErrorAndTheSocketStaysOpen) {
  std::unique_ptr<Client> client = openPage();
  client->send(GetParam().text);
  const std::optional<std::string> error = client->readType("error");
  ASSERT_TRUE(error) << GetParam().text;
  // The socket still takes lines: a completion comes back.
  client->send(R"({"type":"complete","text":"tolvek_x_si"})");
  const std::optional<std::string> completion = client->readType("completion");
  ASSERT_TRUE(completion);
  EXPECT_NE(completion->find("\"replacement\":\"tolvek_x_size \""), std::string::npos)
      << *completion;
}

INSTANTIATE_TEST_SUITE_P(
    Server, BadPageMessage,
    ::testing::Values(
        BadMessage{"NotJson", "tolvek_place"}, BadMessage{"Garbage", "{\"type\":"},
        BadMessage{"List", "[1,2,3]"}, BadMessage{"UnknownType", R"({"type":"eval"})"},
        BadMessage{"LineWithoutText", R"({"type":"line"})"},
        BadMessage{"TextOfTheWrongKind", R"({"type":"line","text":5})"},
        BadMessage{"NestedValue", R"({"type":"line","text":{"a":1}})"},
        BadMessage{"FieldTwice", R"({"type":"line","type":"line","text":"x"})"},
        BadMessage{"LoneSurrogate", R"({"type":"line","text":"\ud800"})"},
        BadMessage{"TrailingBytes", R"({"type":"replay"} {})"},
        BadMessage{"QuietBall", R"({"type":"quiet","text":"sim_ball 0 0 500 0 0 0"})"},
        BadMessage{"QuietPicture", R"({"type":"quiet","text":"sim_svg q.svg"})"},
        BadMessage{"CameraOfMore", R"({"type":"camera","text":"1 2 3 0 0 0 90 sim_svg q.svg"})"}),
    [](const ::testing::TestParamInfo<BadMessage>& info) { return info.param.name; });

TEST_F(ServerTest, ABinaryMessageIsAnsweredWithAnError) {
  std::unique_ptr<Client> client = openPage();
  client->send(R"({"type":"line","text":"sim_print"})", true);
  EXPECT_TRUE(client->readType("error"));
}

TEST_F(ServerTest, AnOversizedMessageClosesThatConnectionOnly) {
  std::unique_ptr<Client> client = openPage();
  client->send(R"({"type":"line","text":")" + std::string(70 * 1024, 'x') + "\"}");
  Failure error;
  while (client->read(error)) {
  }
  EXPECT_TRUE(error) << "the connection stayed open";
  EXPECT_GE(tickNow(), 0);
}

TEST_F(ServerTest, APageLineRunsInTheSessionWithItsMessages) {
  std::unique_ptr<Client> client = openPage();
  client->send(R"({"type":"line","text":"tolvek_x_size 99999"})");
  const std::optional<std::string> setting = client->readType("setting");
  ASSERT_TRUE(setting);
  EXPECT_EQ(*setting, R"({"type":"setting","name":"tolvek_x_size","value":"8000"})");
  client->send(R"({"type":"line","text":"no_such_thing"})");
  bool told = false;
  for (int i = 0; i < 20 && !told; ++i) {
    const std::optional<std::string> log = client->readType("log");
    ASSERT_TRUE(log);
    told = log->find("error: there is no setting or command named") != std::string::npos;
  }
  EXPECT_TRUE(told);
  // The live session's own commands say what they act on.
  client->send(R"({"type":"line","text":"help sim_pause"})");
  told = false;
  for (int i = 0; i < 20 && !told; ++i) {
    const std::optional<std::string> log = client->readType("log");
    ASSERT_TRUE(log);
    told = log->find("pauses the served session's clock: sim_tick steps it") != std::string::npos;
  }
  EXPECT_TRUE(told);
  client->send(R"({"type":"line","text":"tolvek_x_size 1000"})");
  EXPECT_TRUE(client->readType("setting"));
}

TEST_F(ServerTest, TheFramesTellTheBallsSpin) {
  std::unique_ptr<Client> client = openPage();
  // At rest on the arena's floor, a spin about the floor's normal slips nowhere and stays.
  client->send(R"({"type":"line","text":"sim_ball 0 0 93.15 0 0 0 0 0 3"})");
  bool told = false;
  for (int i = 0; i < 200 && !told; ++i) {
    const std::optional<std::string> frame = client->readType("frame");
    ASSERT_TRUE(frame);
    told = frame->find(R"("spin":[0,0,3])") != std::string::npos;
  }
  EXPECT_TRUE(told);
}

TEST_F(ServerTest, APageLineIsEchoedEscapedAsOneLine) {
  std::unique_ptr<Client> client = openPage();
  client->send(R"({"type":"line","text":"sim_echo red\u001b[31m\u0007\u0000\nerror: forged"})");
  // The pages are sent the line as the log shows it, its backslashes escaped by JSON.
  const std::string sent = R"(page> sim_echo red\\x1b[31m\\x07\\x00\\nerror: forged")";
  bool told = false;
  for (int i = 0; i < 20 && !told; ++i) {
    const std::optional<std::string> log = client->readType("log");
    ASSERT_TRUE(log);
    EXPECT_EQ(log->find("\\u001b"), std::string::npos) << *log;
    told = log->find(sent) != std::string::npos;
  }
  EXPECT_TRUE(told);
  const std::string echo = "\npage> sim_echo red\\x1b[31m\\x07\\x00\\nerror: forged\n";
  const std::string log = outputOnceItHolds(*session_, echo);
  EXPECT_NE(log.find(echo), std::string::npos) << log;
  EXPECT_EQ(log.find("\nerror: forged"), std::string::npos) << log;
  EXPECT_EQ(log.find_first_of("\x1b\x07\r"s + '\0'), std::string::npos) << log;
}

TEST_F(ServerTest, TheReplayDownloadsWholeAtItsOwnAddressAndIsMadeAtMostOnceASecondForEachPage) {
  std::unique_ptr<Client> client = openPage();
  client->send(R"({"type":"replay"})");
  const std::optional<std::string> reply = client->readType("replay");
  ASSERT_TRUE(reply);
  std::smatch found;
  ASSERT_TRUE(std::regex_search(
      *reply, found, std::regex(R"re("url":"(/replay/[0-9a-f]{32})","bytes":(\d+)\})re")))
      << *reply;
  const std::string url = found[1];
  const std::size_t bytes = std::stoull(found[2]);
  const auto get = [&](const std::string& target) {
    return rawExchange(session_->port(), "GET " + target + " HTTP/1.1\r\nHost: " +
                                             session_->host() + "\r\nConnection: close\r\n\r\n");
  };
  const std::string response = get(url);
  ASSERT_TRUE(response.starts_with("HTTP/1.1 200")) << response.substr(0, 200);
  EXPECT_NE(response.find("Content-Disposition: attachment; filename=\"tolvek-live-replay.html\""),
            std::string::npos);
  const std::size_t body = response.find("\r\n\r\n") + 4;
  EXPECT_EQ(response.size() - body, bytes);
  EXPECT_NE(response.find("</html>", response.size() - 16), std::string::npos);
  // Another token, or none, finds nothing.
  std::string wrong = url;
  wrong.back() = wrong.back() == '0' ? '1' : '0';
  EXPECT_TRUE(get(wrong).starts_with("HTTP/1.1 404"));
  EXPECT_TRUE(get("/replay/").starts_with("HTTP/1.1 404"));
  // Three at once at most, then one a second.
  for (int i = 0; i < 4; ++i) client->send(R"({"type":"replay"})");
  const std::optional<std::string> error = client->readType("error");
  ASSERT_TRUE(error);
  EXPECT_NE(error->find("at most once a second for each page"), std::string::npos) << *error;
  // Another page's is made meanwhile.
  std::unique_ptr<Client> other = openPage();
  other->send(R"({"type":"replay"})");
  Failure ended;
  std::optional<std::string> answer;
  while ((answer = other->read(ended)) && !answer->starts_with(R"({"type":"replay")") &&
         !answer->starts_with(R"({"type":"error")")) {
  }
  ASSERT_TRUE(answer) << ended.message;
  EXPECT_TRUE(answer->starts_with(R"({"type":"replay")")) << *answer;
}

/// The download a page was offered: its address and its length, as the reply names them.
struct Offered {
  std::string url;
  std::size_t bytes = 0;
};

/// The replay page that `page` was offered, when its next reply of a replay or an error is
/// the offer.
Offered offeredReplay(Client& page) {
  Failure ended;
  for (std::optional<std::string> answer; (answer = page.read(ended));) {
    if (answer->starts_with(R"({"type":"error")")) return {*answer, 0};
    std::smatch found;
    if (std::regex_search(
            *answer, found,
            std::regex(R"re(^\{"type":"replay","url":"([^"]*)","bytes":(\d+)\})re"))) {
      return {found[1], std::stoull(found[2])};
    }
  }
  return {"the page was closed: " + ended.message, 0};
}

/// The response to a GET (or, with `method`, another request) of `target`.
std::string fetched(const ServedSession& session, const std::string& target,
                    const std::string& method = "GET") {
  return rawExchange(session.port(), method + " " + target + " HTTP/1.1\r\nHost: " +
                                         session.host() + "\r\nConnection: close\r\n\r\n");
}

TEST_F(ServerTest, EightPagesAskingAtOnceEachDownloadTheirOwnOnce) {
  std::vector<std::unique_ptr<Client>> pages;
  for (int i = 0; i < 8; ++i) pages.push_back(openPage());
  for (const auto& page : pages) page->send(R"({"type":"replay"})");
  std::vector<Offered> offers;
  for (const auto& page : pages) {
    offers.push_back(offeredReplay(*page));
    ASSERT_TRUE(offers.back().url.starts_with("/replay/")) << offers.back().url;
    // The address holds a token of its own, never the session's.
    EXPECT_EQ(offers.back().url.find(session_->token()), std::string::npos);
  }
  for (std::size_t i = 0; i < offers.size(); ++i) {
    for (std::size_t j = 0; j < i; ++j) EXPECT_NE(offers[i].url, offers[j].url);
  }
  // Fetched the other way round, each whole, and then gone.
  for (auto offer = offers.rbegin(); offer != offers.rend(); ++offer) {
    const std::string response = fetched(*session_, offer->url);
    ASSERT_TRUE(response.starts_with("HTTP/1.1 200"))
        << offer->url << ": " << response.substr(0, 200);
    EXPECT_EQ(response.size() - (response.find("\r\n\r\n") + 4), offer->bytes);
    EXPECT_TRUE(fetched(*session_, offer->url).starts_with("HTTP/1.1 404")) << "fetched twice";
  }
}

TEST_F(ServerTest, APageThatClosesFreesItsDownload) {
  std::unique_ptr<Client> page = openPage();
  page->send(R"({"type":"replay"})");
  const Offered offer = offeredReplay(*page);
  ASSERT_TRUE(offer.url.starts_with("/replay/")) << offer.url;
  // A HEAD is no fetch: the download stays for the page until it closes.
  ASSERT_TRUE(fetched(*session_, offer.url, "HEAD").starts_with("HTTP/1.1 200"));
  page->close();
  page.reset();
  const auto deadline = Clock::now() + std::chrono::duration<double>(kPatience);
  while (fetched(*session_, offer.url, "HEAD").starts_with("HTTP/1.1 200") &&
         Clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(fetched(*session_, offer.url).starts_with("HTTP/1.1 404"));
}

TEST(ServerLongReplay, AReplayOverOneMebibyteDownloadsWholeAtTheLengthAnnounced) {
  ServedSession session("long-replay");
  Client page(session.port());
  ASSERT_FALSE(page.open(pageHandshake(session)));
  // A moving box and a ball for 5000 ticks: some 300 bytes of the page a tick.
  for (const char* line :
       {"tolvek_place", "tolvek_moving 1", "tolvek_x_speed 3", "tolvek_x_moving_distance 500",
        "sim_ball 0 -300 1500 100 200 0", "sim_pause", "sim_tick 5000"}) {
    page.send(std::string(R"({"type":"line","text":")") + line + "\"}");
  }
  const auto ran = [&] {
    for (std::optional<std::string> log; (log = page.readType("log"));) {
      if (log->find("the 5000 ticks have run") != std::string::npos) return true;
    }
    return false;
  };
  ASSERT_TRUE(ran()) << session.output();
  page.send(R"({"type":"replay"})");
  const Offered offer = offeredReplay(page);
  ASSERT_TRUE(offer.url.starts_with("/replay/")) << offer.url;
  EXPECT_GT(offer.bytes, std::size_t{1} << 20);
  const std::string response = fetched(session, offer.url);
  ASSERT_TRUE(response.starts_with("HTTP/1.1 200")) << response.substr(0, 200);
  const std::size_t body = response.find("\r\n\r\n") + 4;
  EXPECT_NE(response.find("Content-Length: " + std::to_string(offer.bytes) + "\r\n"),
            std::string::npos)
      << response.substr(0, body);
  EXPECT_EQ(response.size() - body, offer.bytes);
  EXPECT_TRUE(response.ends_with("</html>\n")) << response.substr(response.size() - 40);
}

TEST_F(ServerTest, AQuietLineRunsWithoutItsEcho) {
  std::unique_ptr<Client> client = openPage();
  client->send(R"({"type":"quiet","text":"tolvek_x_size 1200"})");
  const std::optional<std::string> setting = client->readType("setting");
  ASSERT_TRUE(setting);
  EXPECT_EQ(*setting, R"({"type":"setting","name":"tolvek_x_size","value":"1200"})");
  // A line echoed after it: once its echo is out, the quiet one's would be too.
  client->send(R"({"type":"line","text":"sim_echo after"})");
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(5);
  while (session_->output().find("page> sim_echo after") == std::string::npos &&
         Clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  const std::string log = session_->output();
  EXPECT_NE(log.find("page> sim_echo after"), std::string::npos) << log;
  EXPECT_EQ(log.find("tolvek_x_size 1200"), std::string::npos) << log;
}

TEST_F(ServerTest, ADragsQuietLinesLogTheLatestOfTheirBoxNewsOnceAndThePagesEachOfIt) {
  std::unique_ptr<Client> client = openPage();
  // The page's next news of the box drawn `width` wide, as the log shows it.
  const auto newsOfWidth = [&client](int width) -> std::string {
    const std::regex boxNews(
        R"(tick \d+ \([^)]*\): the box is drawn from \((-?\d+), [^)]*\) to \((-?\d+),[^"]*)");
    for (int i = 0; i < 50; ++i) {
      const std::optional<std::string> log = client->readType("log");
      if (!log) break;
      std::smatch news;
      if (std::regex_search(*log, news, boxNews) &&
          std::stoi(news[2].str()) - std::stoi(news[1].str()) == width) {
        return news[0].str();
      }
    }
    return "";
  };
  client->send(R"({"type":"line","text":"tolvek_place"})");
  client->send(R"({"type":"line","text":"tolvek_x_size 1202"})");
  ASSERT_NE(newsOfWidth(1202), "");
  client->send(R"({"type":"line","text":"sim_echo the drag starts"})");
  // Each quiet line's news comes at a frame of its own: the next goes once the page has it.
  std::vector<std::string> told;
  for (const int size : {1210, 1220, 1230}) {
    client->send(R"({"type":"quiet","text":"tolvek_x_size )" + std::to_string(size) + "\"}");
    told.push_back(newsOfWidth(size));
    ASSERT_NE(told.back(), "") << size;
  }
  // The drag let go: its line is logged, and its news.
  client->send(R"({"type":"line","text":"tolvek_x_size 1240"})");
  const std::string released = "\npage> tolvek_x_size 1240\n" + newsOfWidth(1240) + "\n";
  const std::string log = outputOnceItHolds(*session_, released);
  ASSERT_NE(log.find(released), std::string::npos) << log;
  const std::size_t start = log.find("\nthe drag starts\n");
  ASSERT_NE(start, std::string::npos) << log;
  EXPECT_EQ(log.substr(start, log.find("\npage> tolvek_x_size 1240\n") - start),
            "\nthe drag starts\n" + told.back());
}

TEST_F(ServerTest, LinesBeyondTheRateAreRefused) {
  std::unique_ptr<Client> client = openPage();
  for (int i = 0; i < 150; ++i) client->send(R"({"type":"line","text":"sim_echo fast"})");
  const std::optional<std::string> error = client->readType("error");
  ASSERT_TRUE(error);
  EXPECT_NE(error->find("at most 50 console lines a second"), std::string::npos) << *error;
}

// Under a limit of 256 open files, 400 connections of another process that send nothing
// neither keep the user's page out nor set the server spinning on the descriptors it lacks.
TEST(ServerCrowded, IdleConnectionsBeyondTheOpenFileLimitLeaveThePageServedAndTheServerIdle) {
  ServedSession session("crowded");
  session.limitOpenFiles(256);
  const double before = session.processorSeconds();
  const IdleConnections idle(session.port(), 400);
  // Well within the 30 s after which the server drops a connection that sent nothing,
  // which would free the descriptors whatever else it did.
  constexpr double kPageTime = 10;
  const std::string page = rawExchange(
      session.port(), "GET / HTTP/1.1\r\nHost: " + session.host() + "\r\nConnection: close\r\n\r\n",
      kPageTime);
  EXPECT_TRUE(page.starts_with("HTTP/1.1 200")) << page.substr(0, 200);
  Client client(session.port());
  ASSERT_FALSE(client.open(pageHandshake(session)));
  ASSERT_TRUE(client.readType("hello", kPageTime));
  // Over 240 ticks more of the session's own clock, which slows with a loaded machine, the
  // server's processor time stays well under the 2 s a thread spinning on accept would use.
  const std::optional<std::string> first = client.readType("frame");
  ASSERT_TRUE(first);
  for (std::int64_t tick = tickOf(*first); tick < tickOf(*first) + 240;) {
    const std::optional<std::string> frame = client.readType("frame");
    ASSERT_TRUE(frame);
    tick = tickOf(*frame);
  }
  const double used = session.processorSeconds() - before;
  EXPECT_LT(used, 1.0) << used << " s of processor time";
  EXPECT_TRUE(session.running());
}

// With descriptors to spare, the rule alone: 64 connections may wait without the token, and
// the 65th closes the oldest as it is taken.
TEST(ServerWaiting, The65thConnectionWithoutTheTokenClosesTheOldestAtOnce) {
  ServedSession session("waiting");
  session.limitOpenFiles(1024);
  const std::string head = "HEAD / HTTP/1.1\r\nHost: " + session.host() + "\r\n\r\n";
  WaitingConnection oldest(session.port());
  ASSERT_TRUE(oldest.answered(head));
  const IdleConnections idle(session.port(), 62);
  // Taken after the idle ones, which came first: 64 wait.
  WaitingConnection sixtyFourth(session.port());
  ASSERT_TRUE(sixtyFourth.answered(head));
  EXPECT_FALSE(oldest.closedBySession(0)) << "closed with 64 waiting";
  WaitingConnection sixtyFifth(session.port());
  ASSERT_TRUE(sixtyFifth.answered(head));
  // Closed as the 65th was taken, before it was answered; well before the 30 s that a
  // connection may take to send its request.
  EXPECT_TRUE(oldest.closedBySession(5));
  EXPECT_FALSE(sixtyFourth.closedBySession(0));
  EXPECT_TRUE(session.running());
}

TEST_F(ServerTest, TwoHundredConnectsAndDisconnectsLeaveTheSessionTickingInBoundedMemory) {
  tickNow();
  const std::size_t before = session_->residentBytes();
  for (int i = 0; i < 200; ++i) {
    Client client(session_->port());
    ASSERT_FALSE(client.open(pageHandshake(*session_))) << i;
    if (i % 2 == 0) client.close();
  }
  const std::size_t after = session_->residentBytes();
  EXPECT_LT(after, before + 16 * 1024 * 1024) << before << " bytes before, " << after << " after";
  const std::int64_t tick = tickNow();
  const double seconds = std::chrono::duration<double>(Clock::now() - started_).count();
  // The session started before the suite, and frames are a tick apart: the ticks so far
  // are 120 a second of the suite's time, give or take the start and half a percent.
  EXPECT_GE(static_cast<double>(tick), seconds * 120 * 0.995 - 10) << seconds << " s";
  EXPECT_TRUE(session_->running());
}

/// Pages that send long lines for the log, numbered, `lines` lines of `bytes` bytes each:
/// ten from one page, then the next. Every page is sent the log, so every page reads what
/// came after each ten, up to the last one's echo, and so keeps up: none has over ten
/// lines' worth waiting for it, however slowly this process runs.
void sendLongLines(std::vector<std::unique_ptr<Client>>& senders, int lines, std::size_t bytes) {
  const std::string filler(bytes, 'x');
  for (int sent = 0; sent < lines;) {
    std::string last;
    for (int i = 0; i < 10 && sent < lines; ++i, ++sent) {
      last = "line" + std::to_string(sent) + " ";
      senders[sent / 10 % senders.size()]->send(R"({"type":"line","text":"sim_echo )" + last +
                                                filler + "\"}");
    }
    for (const std::unique_ptr<Client>& page : senders) {
      for (bool echoed = false; !echoed;) {
        const std::optional<std::string> log = page->readType("log");
        ASSERT_TRUE(log) << last;
        echoed = log->find("\"" + last) != std::string::npos;
      }
    }
  }
}

/// Pages of `session` whose sockets are open and hello has come.
std::vector<std::unique_ptr<Client>> openPages(const ServedSession& session, int count) {
  std::vector<std::unique_ptr<Client>> pages;
  for (int i = 0; i < count; ++i) {
    pages.push_back(std::make_unique<Client>(session.port()));
    EXPECT_FALSE(pages.back()->open(pageHandshake(session)));
    EXPECT_TRUE(pages.back()->readType("hello"));
  }
  return pages;
}

TEST(ServerLongLog, ANewPageGetsItsWholeHelloAfterLongLinesAndAPageBehindIsClosedSayingWhy) {
  ServedSession session("long-lines");
  // A page that reads nothing while the lines come, in a buffer small enough that they back
  // up at once, and large enough that it reads what came quickly after.
  Client idle(session.port());
  ASSERT_FALSE(idle.open(pageHandshake(session)));
  idle.setReceiveBuffer(64 * 1024);
  std::vector<std::unique_ptr<Client>> senders = openPages(session, 3);
  // 100 lines of 25 KB each, cut to 16 KiB in the log and twice there (the page's line and
  // its echo): about three times what a page may have waiting, with its socket's buffers.
  ASSERT_NO_FATAL_FAILURE(sendLongLines(senders, 100, 25000));
  // Read at once, within the time the server gives a page behind to take its close.
  const auto [code, reason] = idle.readToClose();
  EXPECT_EQ(code, 1013);  // try again later
  EXPECT_NE(reason.find("this page read too slowly"), std::string::npos) << reason;
  EXPECT_NE(outputOnceItHolds(session, "server: a page read too slowly")
                .find("server: a page read too slowly"),
            std::string::npos);
  Client fresh(session.port());
  ASSERT_FALSE(fresh.open(pageHandshake(session)));
  const std::optional<std::string> hello = fresh.readType("hello");
  ASSERT_TRUE(hello);
  EXPECT_LT(hello->size(), std::size_t{1} << 20);
  EXPECT_NE(hello->find("\"line99 x"), std::string::npos);
  EXPECT_NE(hello->find("\"name\":\"tolvek_x_size\""), std::string::npos);
  EXPECT_NE(hello->find("\"commands\":[{"), std::string::npos);
  // It comes once, and the frames go on.
  std::int64_t lastTick = -1;
  for (int frames = 0; frames < 30;) {
    Failure error;
    const std::optional<std::string> message = fresh.read(error);
    ASSERT_TRUE(message) << error.message;
    ASSERT_FALSE(message->starts_with(R"({"type":"hello")"));
    if (!message->starts_with(R"({"type":"frame")")) continue;
    EXPECT_GT(tickOf(*message), lastTick);
    lastTick = tickOf(*message);
    ++frames;
  }
}

/// A signal that ends a served session with no terminal, and how the log names it.
struct Ending {
  const char* name;
  int signal;
  const char* told;
  friend void PrintTo(const Ending& ending, std::ostream* os) { *os << ending.name; }
};

class ServedEnding : public ::testing::TestWithParam<Ending> {};

// A server told to stop ends in order and reports success, as servers do; a page's error
// was answered on the page and leaves the status alone.
TEST_P(ServedEnding, EndsInOrderWithStatusZero) {
  ServedSession session(std::string("ending-") + GetParam().name);
  Client client(session.port());
  ASSERT_FALSE(client.open(pageHandshake(session)));
  ASSERT_TRUE(client.readType("hello"));
  client.send(R"({"type":"line","text":"no_such_thing"})");
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(30);
  while (session.output().find("no_such_thing\"") == std::string::npos && Clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(session.terminate(GetParam().signal), 0) << session.output();
  const std::string log = session.output();
  EXPECT_NE(log.find(std::string("\n") + GetParam().told + "\n"), std::string::npos) << log;
  EXPECT_NE(log.find(", 1 error\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("error: stopped"), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(Signals, ServedEnding,
                         ::testing::Values(Ending{"Sigterm", SIGTERM, "stopped by SIGTERM"},
                                           Ending{"Sighup", SIGHUP, "stopped by SIGHUP"},
                                           Ending{"CtrlC", SIGINT, "stopped by Ctrl-C"}),
                         [](const auto& info) { return std::string(info.param.name); });

/// The ticks a sim_tick has yet to run, as a state message tells; -1 in another message.
std::int64_t ticksLeftOf(const std::string& message) {
  const std::size_t at = message.find("\"ticksLeft\":");
  return at == std::string::npos ? -1 : std::stoll(message.substr(at + 12));
}

TEST(ServerLongTick, APagesLongSimTickRunsInSlicesWithFramesForEveryPageUntilSimStop) {
  ServedSession session("long-tick");
  std::vector<std::unique_ptr<Client>> pages = openPages(session, 2);
  Client& driver = *pages[0];
  Client& watcher = *pages[1];
  driver.send(R"({"type":"line","text":"sim_tick 100000000"})");
  // Every page is told of it, and gets frames meanwhile, a slice's ticks apart.
  bool running = false;
  std::int64_t lastTick = -1;
  int frames = 0;
  while (frames < 20) {
    Failure error;
    const std::optional<std::string> message = watcher.read(error);
    ASSERT_TRUE(message) << error.message;
    if (ticksLeftOf(*message) > 0) running = true;
    if (!running || !message->starts_with(R"({"type":"frame")")) continue;
    EXPECT_GT(tickOf(*message), lastTick);
    lastTick = tickOf(*message);
    ++frames;
  }
  EXPECT_GT(lastTick, 1200);
  // Its lines still run: a completion comes back, and sim_stop ends it.
  watcher.send(R"({"type":"complete","text":"sim_sto"})");
  EXPECT_TRUE(watcher.readType("completion"));
  watcher.send(R"({"type":"line","text":"sim_stop"})");
  for (std::int64_t left = 1; left != 0;) {
    const std::optional<std::string> state = watcher.readType("state");
    ASSERT_TRUE(state);
    left = ticksLeftOf(*state);
  }
  // The log reaches the program's output apart from the pages' messages: wait for its line.
  const std::regex stopped(R"(sim_tick: stopped by sim_stop after (\d+) of 100000000 ticks)");
  std::string log = session.output();
  std::smatch found;
  for (const Clock::time_point deadline = Clock::now() + std::chrono::seconds(30);
       !std::regex_search(log, found, stopped) && Clock::now() < deadline; log = session.output()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(std::regex_search(log, found, stopped)) << log;
  EXPECT_LT(std::stoll(found[1]), 100000000);
  // The session runs in real time again, its frames going on from where the ticks stopped.
  const std::optional<std::string> frame = watcher.readType("frame");
  ASSERT_TRUE(frame);
  EXPECT_GE(tickOf(*frame), lastTick);
  EXPECT_TRUE(session.running());
}

TEST(ServerSlowPage, APageThatNeverReadsFor30SecondsNeitherStallsTheTicksNorGrowsTheMemory) {
  ServedSession session("never-reads");
  const Clock::time_point started = Clock::now();
  Client stalled(session.port());
  ASSERT_FALSE(stalled.open(pageHandshake(session)));
  // Its receive buffer left small, so that frames back up at once.
  stalled.setReceiveBuffer(4096);
  Client watcher(session.port());
  ASSERT_FALSE(watcher.open(pageHandshake(session)));
  std::this_thread::sleep_for(std::chrono::seconds(3));
  const std::size_t before = session.residentBytes();
  // Lines for the log, which the stalled page is sent too, while it reads nothing; the
  // watcher reads them, keeping up.
  for (int second = 0; second < 27; ++second) {
    for (int i = 0; i < 20; ++i) {
      watcher.send(R"({"type":"line","text":"sim_echo )" + std::to_string(second) + "-" +
                   std::to_string(i) + " " + std::string(2000, 'x') + "\"}");
    }
    const std::string last = "\"" + std::to_string(second) + "-19 ";
    for (bool echoed = false; !echoed;) {
      const std::optional<std::string> log = watcher.readType("log");
      ASSERT_TRUE(log) << last;
      echoed = log->find(last) != std::string::npos;
    }
    std::this_thread::sleep_for(std::chrono::seconds(1));
  }
  Client fresh(session.port());
  ASSERT_FALSE(fresh.open(pageHandshake(session)));
  const std::optional<std::string> frame = fresh.readType("frame");
  ASSERT_TRUE(frame);
  const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
  const double tick = static_cast<double>(tickOf(*frame));
  EXPECT_GE(tick, seconds * 120 * 0.995 - 10) << seconds << " s";
  EXPECT_LE(tick, seconds * 120 * 1.005 + 10) << seconds << " s";
  const std::size_t after = session.residentBytes();
  EXPECT_LT(after, before + 24 * 1024 * 1024) << before << " bytes before, " << after << " after";
  EXPECT_TRUE(session.running());
}

TEST(ServerSlowPage, TwoHundredPagesThatNeverReadAreClosedInBoundedMemory) {
  ServedSession session("two-hundred-stalled");
  std::vector<std::unique_ptr<Client>> stalled;
  for (int i = 0; i < 200; ++i) {
    stalled.push_back(std::make_unique<Client>(session.port()));
    ASSERT_FALSE(stalled.back()->open(pageHandshake(session))) << i;
    stalled.back()->setReceiveBuffer(4096);
  }
  std::vector<std::unique_ptr<Client>> senders = openPages(session, 4);
  const std::size_t before = session.residentBytes();
  // 400 lines of 30 KB, twice in the log: 24 MB for each page that never reads.
  ASSERT_NO_FATAL_FAILURE(sendLongLines(senders, 400, 30000));
  const std::size_t after = session.residentBytes();
  EXPECT_LT(after, before + 64 * 1024 * 1024) << before << " bytes before, " << after << " after";
  // The pages behind are closed; the senders, which read, stay.
  Client watcher(session.port());
  ASSERT_FALSE(watcher.open(pageHandshake(session)));
  bool closed = false;
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(30);
  while (!closed && Clock::now() < deadline) {
    const std::optional<std::string> state = watcher.readType("state");
    ASSERT_TRUE(state);
    closed = state->find("\"pages\":5,") != std::string::npos;
  }
  EXPECT_TRUE(closed);
  EXPECT_TRUE(watcher.readType("frame"));
  const std::string told = "server: a page read too slowly";
  const std::string log = outputOnceItHolds(session, told);
  EXPECT_NE(log.find(told), std::string::npos);
  EXPECT_EQ(log.find(told, log.find(told) + 1), std::string::npos);
  EXPECT_TRUE(session.running());
}

}  // namespace
}  // namespace tolvek::server_test
