// The replay pages a served session offers its pages to download, in the session's own
// process: each at an address of a token of its own, within a bound over all of them.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "tolvek-sim/live/LiveSession.h"
#include "tolvek-sim/session/Simulator.h"

namespace tolvek::test {
namespace {

using tolvek_sim::LiveSession;
using tolvek_sim::WebServer;

/// A random source that gives nothing, as a system's may.
std::optional<std::string> failingRandom(std::array<std::uint8_t, 16>&) {
  return "the system's random source failed: Function not implemented";
}

class LiveDownloads : public ::testing::Test {
 protected:
  /// A session served on a port of its own, its downloads' tokens from `source`.
  std::unique_ptr<LiveSession> serve(tolvek_sim::Token::RandomSource source) {
    LiveSession::Setup setup;
    setup.downloadRandom = source;
    std::string error;
    std::unique_ptr<LiveSession> live = LiveSession::start(simulator, std::move(setup), error);
    EXPECT_TRUE(live) << error;
    return live;
  }

  std::ostringstream log;
  tolvek_sim::Simulator simulator{log};
};

TEST_F(LiveDownloads, WithoutRandomBytesNoAddressIsOfferedNorTheSessionsToken) {
  const std::unique_ptr<LiveSession> live = serve(failingRandom);
  ASSERT_TRUE(live);
  std::string error;
  const std::optional<std::string> url = live->offerReplay(1, "<html></html>", error);
  EXPECT_FALSE(url) << *url;
  EXPECT_EQ(error,
            "the replay page cannot be offered to download: the system's random source failed: "
            "Function not implemented");
}

TEST_F(LiveDownloads, EachAddressHasATokenOfItsOwn) {
  const std::unique_ptr<LiveSession> live = serve(tolvek_sim::Token::systemRandom);
  ASSERT_TRUE(live);
  std::string error;
  const std::optional<std::string> first = live->offerReplay(1, "<html></html>", error);
  const std::optional<std::string> second = live->offerReplay(2, "<html></html>", error);
  ASSERT_TRUE(first && second) << error;
  EXPECT_EQ(first->size(), std::string("/replay/").size() + 32) << *first;
  EXPECT_NE(*first, *second);
  EXPECT_EQ(first->find(live->token().text()), std::string::npos);
}

TEST_F(LiveDownloads, PastTheBoundOverAllAPageIsToldToAskAgain) {
  const std::unique_ptr<LiveSession> live = serve(tolvek_sim::Token::systemRandom);
  ASSERT_TRUE(live);
  constexpr std::size_t kMiB = 1 << 20;
  static_assert(WebServer::kMostDownloadBytes == 64 * kMiB);
  std::string error;
  ASSERT_TRUE(live->offerReplay(1, std::string(40 * kMiB, 'a'), error)) << error;
  ASSERT_TRUE(live->offerReplay(2, std::string(24 * kMiB, 'b'), error)) << error;
  // 64 MiB are held: one byte more is refused, to a third page and to the first alike.
  EXPECT_FALSE(live->offerReplay(3, "c", error));
  EXPECT_EQ(error,
            "the replay pages that other pages have yet to fetch hold the 64 MiB kept for "
            "downloads; ask again in a moment");
  // The first page's next offer takes the place of its own, and the third's fits once the
  // second page closed.
  EXPECT_TRUE(live->offerReplay(1, std::string(40 * kMiB, 'd'), error)) << error;
  EXPECT_FALSE(live->offerReplay(3, "c", error));
  live->server().forgetDownload(2);
  EXPECT_TRUE(live->offerReplay(3, std::string(24 * kMiB, 'c'), error)) << error;
}

}  // namespace
}  // namespace tolvek::test
