/*
 * Checks HTTPProber's request settings, its fallback from IPv4 to IPv6, its cache and its handling
 * of a bad address. Most tests inject FakeNetwork's sender, then compare the requests it recorded
 * with the expected ones. The last two use the default sender against a real loopback server, to
 * see the bytes sent and an answer received.
 */
#include "collectors/network/http_prober.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "testsupport/loopback_http_server.h"

namespace tarnview::collectors {
namespace {

using platform::HttpRequest;
using platform::HttpResponse;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Answers by URL from a table and fails for every URL it does not know; records what it sent.
struct FakeNetwork {
  // Keyed by the full URL as the prober sends it, host and port included, so IPv4 and IPv6 can
  // answer differently.
  std::map<std::string, HttpResponse> answers;
  std::vector<HttpRequest> sent;

  // The returned function holds a pointer to this object, so the FakeNetwork must stay in place
  // and outlive the prober; the tests declare it first.
  platform::HttpSender sender() {
    return [this](const HttpRequest& request) -> base::Result<HttpResponse> {
      // Recorded before the lookup, so attempts that fail show up in urls() as well.
      sent.push_back(request);
      auto found = answers.find(request.url);
      if (found == answers.end()) return base::fail("connection refused");
      return found->second;
    };
  }
  std::vector<std::string> urls() const {
    std::vector<std::string> out;
    for (const HttpRequest& request : sent) out.push_back(request.url);
    return out;
  }
};

// The limits are written out as numbers instead of taken from the prober, so a changed value there
// fails here.
TEST(HTTPProber, ProbesWithShortLimitsNoRedirectsAndGzip) {
  FakeNetwork network;
  network.answers["http://127.0.0.1:11434/api/tags"] = {200, "{}"};
  HTTPProber prober(network.sender());

  ASSERT_TRUE(prober.Get(11434, "/api/tags"));

  ASSERT_EQ(network.sent.size(), 1u);
  const HttpRequest& request = network.sent[0];
  EXPECT_EQ(request.method, "GET");
  EXPECT_EQ(request.connectTimeout, std::chrono::milliseconds(800));
  EXPECT_EQ(request.responseHeaderTimeout, std::chrono::milliseconds(1500));
  EXPECT_EQ(request.totalTimeout, std::chrono::milliseconds(2500));
  EXPECT_FALSE(request.followRedirects);
  EXPECT_TRUE(request.acceptGzip);
  EXPECT_EQ(request.bodyLimit, 65536u);
  EXPECT_EQ(request.proxy, platform::ProxyMode::None);
}

TEST(HTTPProber, AsksTheIPv6LoopbackOnlyWhenIPv4GivesNoAnswer) {
  struct Case {
    const char* name;
    std::map<std::string, HttpResponse> answers;
    int status;  // 0: a failure
    std::vector<std::string> urls;
  };
  const std::string v4 = "http://127.0.0.1:8080/x";
  const std::string v6 = "http://[::1]:8080/x";
  // In the first case IPv6 would answer 200, yet the 404 from IPv4 must be returned and IPv6 not
  // asked at all. In the other two, both URLs must appear, IPv4 first.
  const Case cases[] = {
      {"an error status from IPv4 is an answer",
       {{v4, {404, "no"}}, {v6, {200, "yes"}}},
       404,
       {v4}},
      {"IPv6 after IPv4 failed", {{v6, {200, "yes"}}}, 200, {v4, v6}},
      {"both failed", {}, 0, {v4, v6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeNetwork network;
    network.answers = c.answers;
    HTTPProber prober(network.sender());

    const ProbeResult result = prober.Get(8080, "/x");

    EXPECT_EQ(network.urls(), c.urls);
    if (c.status == 0) {
      ASSERT_FALSE(result);
      // Get overwrites the IPv4 error with the result of the second fetch, so the text names the
      // IPv6 address.
      EXPECT_EQ(result.error().text(), "get \"http://[::1]:8080/x\": connection refused");
    } else {
      ASSERT_TRUE(result) << result.error().text();
      EXPECT_EQ(result->status, c.status);
    }
  }
}

TEST(HTTPProber, RemembersEachPortAndPathAsGivenIncludingFailures) {
  FakeNetwork network;
  network.answers["http://127.0.0.1:11434/api/tags"] = {200, "tags"};
  HTTPProber prober(network.sender());

  // The same request path under two keys: one probe each, then none.
  for (int round = 0; round < 2; ++round) {
    // The cache key holds the path without its added slash here and with it on the next line.
    // Round 0 therefore sends two requests to one URL, and round 1 sends none.
    EXPECT_EQ(prober.Get(11434, "api/tags")->body, "tags");
    EXPECT_EQ(prober.Get(11434, "/api/tags")->body, "tags");
  }
  EXPECT_THAT(network.urls(),
              ElementsAre("http://127.0.0.1:11434/api/tags", "http://127.0.0.1:11434/api/tags"));

  // The table has no entry for port 1, so this call tries both loopbacks and caches the failure.
  // The second call must return the same error and leave the request count unchanged.
  const ProbeResult first = prober.Get(1, "/");
  const std::size_t sentAfterFirst = network.sent.size();
  const ProbeResult again = prober.Get(1, "/");
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().text(), first.error().text());
  EXPECT_EQ(network.sent.size(), sentAfterFirst);
}

TEST(HTTPProber, AnInvalidAddressFailsWithoutARequest) {
  FakeNetwork network;
  HTTPProber prober(network.sender());

  // The line feed makes the URL parse fail, so fetch returns before it reaches the sender.
  const ProbeResult result = prober.Get(8080, "/models\n");

  ASSERT_FALSE(result);
  // A parse failure also counts as no answer, so Get goes on to the second host and its error is
  // the one seen.
  EXPECT_THAT(result.error().text(), HasSubstr("http://[::1]:8080/models"));
  EXPECT_TRUE(network.sent.empty());
}

TEST(HTTPProber, SendsTheAgentHeadersOverTheWire) {
  auto server = testsupport::LoopbackHttpServer::start(testsupport::LoopbackHttpServer::answering(
      testsupport::httpAnswer(200, R"({"object": "list", "data": []})")));
  ASSERT_TRUE(server) << server.error().text();
  HTTPProber prober;

  // The path has no leading slash, so the request line checked below also shows that fetch adds
  // one.
  const ProbeResult result = prober.Get((*server)->port(), "v1/models");

  ASSERT_TRUE(result) << result.error().text();
  EXPECT_EQ(result->status, 200);
  EXPECT_EQ(result->body, R"({"object": "list", "data": []})");
  const std::vector<std::string> requests = (*server)->requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_THAT(requests[0], ::testing::StartsWith("GET /v1/models HTTP/1.1\r\n"));
  for (const char* line :
       {"User-Agent: Tarnview/agent", "Accept: application/json, text/html;q=0.5, */*;q=0.1",
        "Accept-Encoding: gzip", "Connection: close"}) {
    // The line breaks on both sides tie the match to a whole header line: a longer value or a
    // longer name ending the same way would not pass.
    EXPECT_THAT(requests[0], HasSubstr(std::string("\r\n") + line + "\r\n"));
  }
}

TEST(HTTPProber, ReachesAServerListeningOnlyOnTheIPv6Loopback) {
  auto server = testsupport::LoopbackHttpServer::start(
      testsupport::LoopbackHttpServer::answering(testsupport::httpAnswer(200, "six")), true);
  // A machine without an IPv6 loopback cannot run this case, so it is skipped there, not failed.
  if (!server) GTEST_SKIP() << "no IPv6 loopback here: " << server.error().text();
  HTTPProber prober;

  const ProbeResult result = prober.Get((*server)->port(), "/");

  ASSERT_TRUE(result) << result.error().text();
  EXPECT_EQ(result->body, "six");
}

}  // namespace
}  // namespace tarnview::collectors
