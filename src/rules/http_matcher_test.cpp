/*
 * Tests which ports matchHTTP probes, what it accepts as an answer and how many probes overlap.
 * Most tests put a FakePorts behind a real HTTPProber: the prober calls the fake's sender from the
 * matcher's worker threads, and the test reads the fake's records once matchHTTP has returned and
 * those threads are joined. One test uses real loopback sockets to measure time limits, and the
 * last goes through Evaluate to show that rules share a prober. A FakePorts must outlive the
 * prober made from it, so it is declared first.
 */
#include "rules/http_matcher.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "base/url/url.h"
#include "rules/evaluate.h"
#include "testsupport/loopback_http_server.h"
#include "testsupport/stub_inventory_source.h"

namespace tarnview::rules {
namespace {

using collectors::Listener;
using platform::HttpRequest;
using platform::HttpResponse;

// Answers by port, on IPv4 unless the port is marked IPv6-only; fails for unknown ports.
// Records the ports it was asked on IPv4, from whichever thread.
struct FakePorts {
  std::map<int64_t, HttpResponse> answers;
  // Ports listed here still need an entry in answers; they refuse unless the request goes to ::1.
  std::set<int64_t> ipv6Only;
  std::chrono::milliseconds delay{0};
  // Guards asked, running and mostAtOnce, which several probing threads update. The tests fill
  // answers, ipv6Only and delay before probing starts and read the records without the lock after
  // it ends.
  std::mutex mutex;
  std::vector<int64_t> asked;
  int running = 0;
  int mostAtOnce = 0;

  platform::HttpSender sender() {
    // The returned function captures this, so it must not be called after the FakePorts is gone.
    return [this](const HttpRequest& request) -> base::Result<HttpResponse> {
      const base::URL url = *base::URL::parse(request.url);
      const int64_t port = std::stoll(url.port());
      {
        std::lock_guard lock(mutex);
        // The prober can try both loopback addresses for one port, so recording only the IPv4
        // request keeps it to one entry per port asked.
        if (url.hostname() == "127.0.0.1") asked.push_back(port);
        mostAtOnce = std::max(mostAtOnce, ++running);
      }
      // Sleeps with the mutex released. Holding it here would force requests through one by one,
      // and mostAtOnce could never rise above 1.
      std::this_thread::sleep_for(delay);
      std::lock_guard lock(mutex);
      --running;
      const auto found = answers.find(port);
      if (found == answers.end() || (ipv6Only.contains(port) && url.hostname() != "::1")) {
        return base::fail("connection refused");
      }
      return found->second;
    };
  }
};

// Only the port matters to matchHTTP, so the other listener fields are the same for each entry.
std::vector<Listener> listenersOn(std::vector<int64_t> ports) {
  std::vector<Listener> listeners;
  for (int64_t port : ports) listeners.push_back({port, 100, "server", "127.0.0.1"});
  return listeners;
}

// Ports is given as JSON text, either a list such as "[11434]" or the quoted word "listening",
// quotes included. A bare number gives no ports at all.
Match httpMatch(std::string ports, std::string path, std::string bodyContains,
                std::vector<int64_t> exclude = {}) {
  Match match;
  match.Type = "http";
  match.Ports = std::move(ports);
  match.Path = std::move(path);
  match.BodyContains = std::move(bodyContains);
  match.ExcludePorts = std::move(exclude);
  return match;
}

std::vector<int64_t> range(int64_t first, int64_t count) {
  std::vector<int64_t> ports;
  for (int64_t p = first; p < first + count; ++p) ports.push_back(p);
  return ports;
}

// Takes the matched text already quoted and escaped, so the tests spell out the expected quoting
// instead of calling the function that produces it.
std::string line(int64_t port, std::string_view path, int status, std::string_view quoted) {
  return "127.0.0.1:" + std::to_string(port) + std::string(path) + " responded " +
         std::to_string(status) + " and matched " + std::string(quoted);
}

TEST(MatchHTTP, Rules) {
  struct Case {
    const char* name;
    std::vector<int64_t> listening;
    Match match;
    std::map<int64_t, HttpResponse> answers;
    std::vector<std::string> lines;
    // A set, because concurrent workers may ask the ports in a different order from run to run.
    // The order of the lines is fixed and is compared exactly.
    std::set<int64_t> probed;
  };
  // With its spaces and line feeds removed the body reads {"models":[]}, which is why a fragment
  // with different spacing can still match.
  const HttpResponse models{200, "{\n  \"models\": [ ]\n}"};
  const HttpResponse empty{200, ""};
  // In the explicit-list case, 9999 is dropped because nothing listens there, and 9000 is asked
  // but refuses, so it gives no line. Port 8080 is named twice and reported twice, and neither the
  // exclusions nor the 1023 limit apply. An empty fragment is found in any body, even an empty
  // one.
  const Case cases[] = {
      {"nothing listening on the named port: no request",
       {8080},
       httpMatch("[11434]", "/api/tags", R"("models")"),
       {{11434, models}},
       {},
       {}},
      {"fragment found once spaces and line feeds are gone",
       {11434},
       httpMatch("[11434]", "/api/tags", R"("models")"),
       {{11434, models}},
       {line(11434, "/api/tags", 200, R"("\"models\"")")},
       {11434}},
      {"spaces and line feeds in the fragment are ignored too",
       {11434},
       httpMatch("[11434]", "/api/tags", "\"models\":\n ["),
       {{11434, models}},
       {line(11434, "/api/tags", 200, R"("\"models\":\n [")")},
       {11434}},
      {"a tab splitting the fragment in the body is removed",
       {11434},
       httpMatch("[11434]", "/", "models"),
       {{11434, {200, "mod\tels"}}},
       {line(11434, "/", 200, R"("models")")},
       {11434}},
      {"a tab in the fragment never matches",
       {11434},
       httpMatch("[11434]", "/", "mod\tels"),
       {{11434, {200, "mod\tels"}}},
       {},
       {11434}},
      {"case matters",
       {11434},
       httpMatch("[11434]", "/", "Models"),
       {{11434, models}},
       {},
       {11434}},
      {"explicit list: its order and repeats, low and excluded ports; failures give nothing",
       {80, 8080, 9000},
       httpMatch("[8080, 80, 9999, 9000, 8080]", "/", "", {80, 8080}),
       {{80, empty}, {8080, empty}},
       {line(8080, "/", 200, R"("")"), line(80, "/", 200, R"("")"), line(8080, "/", 200, R"("")")},
       {80, 8080, 9000}},
      {"listening: above 1023, not excluded, ascending",
       {8080, 443, 1023, 80, 3000, 1024, 5000},
       httpMatch(R"("listening")", "/", "", {5000}),
       {{1024, empty}, {3000, empty}, {8080, empty}},
       {line(1024, "/", 200, R"("")"), line(3000, "/", 200, R"("")"),
        line(8080, "/", 200, R"("")")},
       {1024, 3000, 8080}},
      {"any status below 500 counts; 500 and above never",
       {4000, 4001, 4002},
       httpMatch("[4000, 4001, 4002]", "/v1", "ok"),
       {{4000, {404, "ok"}}, {4001, {302, "ok"}}, {4002, {500, "ok"}}},
       {line(4000, "/v1", 404, R"("ok")"), line(4001, "/v1", 302, R"("ok")")},
       {4000, 4001, 4002}},
      {"a bare number is no port list",
       {11434},
       httpMatch("11434", "/", ""),
       {{11434, models}},
       {},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own network and prober, so an answer cached for one cannot serve the
    // next.
    FakePorts network;
    network.answers = c.answers;
    collectors::HTTPProber prober(network.sender());

    EXPECT_EQ(matchHTTP(listenersOn(c.listening), prober, c.match), c.lines);
    EXPECT_EQ(std::set<int64_t>(network.asked.begin(), network.asked.end()), c.probed);
  }
}

TEST(MatchHTTP, ListeningModeTakesTheSixtyLowestPorts) {
  FakePorts network;
  std::vector<int64_t> listening = range(2000, 70);
  // Reversed so that the test fails if the first 60 listeners were taken instead of the 60 lowest
  // ports.
  std::reverse(listening.begin(), listening.end());
  std::vector<std::string> expected;
  for (int64_t port : range(2000, 70)) network.answers[port] = {200, "x"};
  for (int64_t port : range(2000, 60)) expected.push_back(line(port, "/", 200, R"("")"));
  collectors::HTTPProber prober(network.sender());

  EXPECT_EQ(matchHTTP(listenersOn(listening), prober, httpMatch(R"("listening")", "/", "")),
            expected);
  // The limit applies before probing: the ten highest ports, 2060 to 2069, are never asked, not
  // merely left out of the lines.
  EXPECT_EQ(network.asked.size(), 60u);
}

TEST(MatchHTTP, ReportsTheIPv4AddressForAnIPv6Answer) {
  FakePorts network;
  network.answers[1234] = {200, "data"};
  // The IPv4 request is refused and the answer comes from ::1, yet the evidence line still names
  // 127.0.0.1.
  network.ipv6Only = {1234};
  collectors::HTTPProber prober(network.sender());

  EXPECT_EQ(matchHTTP(listenersOn({1234}), prober, httpMatch("[1234]", "/v1/models", "data")),
            std::vector<std::string>{line(1234, "/v1/models", 200, R"("data")")});
}

TEST(MatchHTTP, ProbesEightPortsAtOnce) {
  FakePorts network;
  // The delay keeps requests open long enough to overlap. Twenty ports at eight a time take about
  // three rounds.
  network.delay = std::chrono::milliseconds(100);
  for (int64_t port : range(3000, 20)) network.answers[port] = {200, "x"};
  collectors::HTTPProber prober(network.sender());

  const auto lines =
      matchHTTP(listenersOn(range(3000, 20)), prober, httpMatch("\"listening\"", "/", "x"));

  EXPECT_EQ(lines.size(), 20u);
  // An exact match proves both sides: no more than eight run together, and eight really do.
  EXPECT_EQ(network.mostAtOnce, 8);
  // No request is still under way once matchHTTP has returned.
  EXPECT_EQ(network.running, 0);
}

// Listening but never accepting: every probe waits out the prober's time limit.
TEST(MatchHTTP, SilentPortsCostOneTimeLimitPerEightPorts) {
  std::vector<testsupport::LoopbackSocket> silent;
  std::vector<int64_t> listening;
  // Nine silent ports are one more than can be probed at once, so at least one has to wait for a
  // second round.
  for (int i = 0; i < 9; ++i) {
    base::Result<testsupport::LoopbackSocket> socket = testsupport::LoopbackSocket::listen(false);
    ASSERT_TRUE(socket) << socket.error().text();
    listening.push_back(socket->localPort());
    // Kept until the test ends, because the ports must go on listening while they are probed.
    silent.push_back(std::move(*socket));
  }
  auto server = testsupport::LoopbackHttpServer::start(testsupport::LoopbackHttpServer::answering(
      testsupport::httpAnswer(200, R"({"object": "list", "data": []})")));
  ASSERT_TRUE(server) << server.error().text();
  listening.push_back((*server)->port());
  collectors::HTTPProber prober;
  const auto start = std::chrono::steady_clock::now();

  const std::vector<std::string> lines =
      matchHTTP(listenersOn(listening), prober,
                httpMatch(R"("listening")", "/v1/models", R"("object": "list")"));

  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(lines, std::vector<std::string>{
                       line((*server)->port(), "/v1/models", 200, R"("\"object\": \"list\"")")});
  // Ten ports, eight at a time: two rounds of the 1.5 s header limit, not nine in a row.
  EXPECT_GE(took, std::chrono::milliseconds(1400));
  // Nine waits in a row would take about 13.5 s, so this bound leaves room for a slow machine and
  // still tells the two apart.
  EXPECT_LT(took, std::chrono::milliseconds(6000));
}

// An evaluation's "http" rules share the prober the source made for it.
class ProbingSource : public tarnview::testsupport::StubInventorySource {
 public:
  explicit ProbingSource(FakePorts& network) : network_(network) {}
  std::vector<collectors::Listener> listeners() override { return listenersOn({11434}); }
  std::unique_ptr<collectors::HTTPProber> newHTTPProber() override {
    return std::make_unique<collectors::HTTPProber>(network_.sender());
  }

 private:
  // Held by reference so that the test can read what was asked after the evaluation; the network
  // must outlive this source.
  FakePorts& network_;
};

TEST(MatchHTTP, EvaluationRulesShareOneProber) {
  FakePorts network;
  network.answers[11434] = {200, R"({"models": []})"};
  ProbingSource source(network);
  Pack pack;
  for (const char* id : {"first", "second"}) {
    Rule rule;
    rule.ID = id;
    rule.Confidence = "confirmed";
    rule.Match = httpMatch("[11434]", "/api/tags", R"("models")");
    pack.Rules.push_back(rule);
  }

  const ScanResult result = Evaluate(pack, {}, {}, EvalEnvironment{source});

  // Stops the test here if a detection is missing, since the next check indexes the second one.
  ASSERT_EQ(result.Detections.size(), 2u);
  EXPECT_EQ(result.Detections[1].Evidence,
            std::vector<std::string>{
                R"(127.0.0.1:11434/api/tags responded 200 and matched "\"models\"")"});
  // A single request served both rules, so the second was answered from the shared prober's cache.
  EXPECT_EQ(network.asked, std::vector<int64_t>{11434});
}

}  // namespace
}  // namespace tarnview::rules
