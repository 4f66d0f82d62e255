#include "platform/network/http_client.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>
#include <vector>

#include "platform/processes/env.h"
#include "testsupport/gzip_fixtures.h"
#include "testsupport/loopback_http_server.h"

namespace tarnview::platform {
namespace {

using std::chrono::milliseconds;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using testsupport::httpAnswer;
using testsupport::LoopbackHttpServer;
using testsupport::LoopbackSocket;

std::unique_ptr<LoopbackHttpServer> serve(LoopbackHttpServer::Responder responder) {
  auto server = LoopbackHttpServer::start(std::move(responder));
  if (!server) ADD_FAILURE() << server.error().text();
  return server ? std::move(*server) : nullptr;
}

HttpRequest getRequest(int port, std::string path = "/") {
  HttpRequest request;
  request.url = "http://127.0.0.1:" + std::to_string(port) + path;
  request.connectTimeout = milliseconds(800);
  request.responseHeaderTimeout = milliseconds(1500);
  request.totalTimeout = milliseconds(2500);
  return request;
}

// A port on which nothing listens: one the system just handed out and took back.
int closedPort() {
  base::Result<LoopbackSocket> socket = LoopbackSocket::listen(false);
  return socket ? socket->localPort() : 1;
}

milliseconds since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - start);
}

// The first requests of a scan start while the client may still be loading on another thread;
// each must wait for it and succeed, not fail or send through a half-ready client.
TEST(HttpClient, RequestsMadeWhileTheClientIsPreparedSucceed) {
  auto server = serve(LoopbackHttpServer::answering(httpAnswer(200, "ok")));
  const std::jthread preparing = prepareHttpClient();
  std::vector<std::optional<base::Result<HttpResponse>>> responses(3);
  std::vector<std::thread> senders;
  for (auto& response : responses) {
    senders.emplace_back(
        [&response, &server] { response = sendHttpRequest(getRequest(server->port())); });
  }
  for (std::thread& sender : senders) sender.join();
  for (const auto& response : responses) {
    ASSERT_TRUE(*response) << (*response).error().text();
    EXPECT_EQ((*response)->body, "ok");
  }
}

TEST(HttpClient, SendsMethodHeadersAndBodyAndReturnsTheAnswer) {
  auto server = serve(LoopbackHttpServer::answering(httpAnswer(201, "made")));
  HttpRequest request = getRequest(server->port(), "/v1/things?x=1");
  request.method = "POST";
  request.headers = {{"X-Test", "one"}, {"Connection", "close"}};
  request.body = "hello";

  base::Result<HttpResponse> response = sendHttpRequest(request);

  ASSERT_TRUE(response) << response.error().text();
  EXPECT_EQ(response->status, 201);
  EXPECT_EQ(response->body, "made");
  EXPECT_TRUE(response->complete);
  ASSERT_EQ(server->requests().size(), 1u);
  const std::string sent = server->requests()[0];
  EXPECT_THAT(sent, StartsWith("POST /v1/things?x=1 HTTP/1.1\r\n"));
  EXPECT_THAT(sent, HasSubstr("\r\nX-Test: one\r\n"));
  EXPECT_THAT(sent, HasSubstr("\r\nConnection: close\r\n"));
  EXPECT_THAT(sent, ::testing::EndsWith("\r\n\r\nhello"));
}

TEST(HttpClient, ReturnsTheHeadersOfTheAnswer) {
  auto server = serve(LoopbackHttpServer::answering(
      httpAnswer(200, "{}", "X-Rules-Signature:  c2ln \r\nX-Empty:\r\n")));

  base::Result<HttpResponse> response = sendHttpRequest(getRequest(server->port()));

  ASSERT_TRUE(response) << response.error().text();
  ASSERT_NE(response->header("x-rules-signature"), nullptr);
  EXPECT_EQ(*response->header("x-rules-signature"), "c2ln");
  ASSERT_NE(response->header("X-Empty"), nullptr);
  EXPECT_EQ(*response->header("X-Empty"), "");
  EXPECT_EQ(response->header("X-Absent"), nullptr);
}

TEST(HttpClient, RedirectIsReturnedNotFollowed) {
  auto elsewhere = serve(LoopbackHttpServer::answering(httpAnswer(200, "elsewhere")));
  const std::string location =
      "Location: http://127.0.0.1:" + std::to_string(elsewhere->port()) + "/\r\n";
  auto server = serve(LoopbackHttpServer::answering(httpAnswer(302, "moved", location)));

  base::Result<HttpResponse> response = sendHttpRequest(getRequest(server->port()));

  ASSERT_TRUE(response) << response.error().text();
  EXPECT_EQ(response->status, 302);
  EXPECT_EQ(response->body, "moved");
  EXPECT_TRUE(elsewhere->requests().empty());
}

TEST(HttpClient, BodyStopsAtTheLimitAfterGzipDecoding) {
  struct Case {
    const char* name;
    std::string answer;
    std::string body;
    bool complete;
  };
  const std::string gzipHeader = "Content-Encoding: gzip\r\n";
  const std::string large(100000, 'x');
  const Case cases[] = {
      {"plain, larger than the limit", httpAnswer(200, large), large.substr(0, 65536), false},
      {"plain, as large as the limit", httpAnswer(200, large.substr(0, 65536)),
       large.substr(0, 65536), true},
      {"gzip", httpAnswer(200, testsupport::kGzipModels, gzipHeader),
       R"({"object": "list", "data": [{"id": "gz-model"}]})", true},
      {"gzip, larger than the limit once decoded",
       httpAnswer(200, testsupport::kGzipManyLetters, gzipHeader), std::string(65536, 'a'), false},
      {"gzip, two members",
       httpAnswer(200, testsupport::kGzipStored + testsupport::kGzipNamed, gzipHeader),
       "stored, not squeezednamed", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto server = serve(LoopbackHttpServer::answering(c.answer));
    HttpRequest request = getRequest(server->port());
    request.acceptGzip = true;
    request.bodyLimit = 65536;

    base::Result<HttpResponse> response = sendHttpRequest(request);

    ASSERT_TRUE(response) << response.error().text();
    EXPECT_EQ(response->status, 200);
    EXPECT_EQ(response->body, c.body);
    EXPECT_EQ(response->complete, c.complete);
    ASSERT_EQ(server->requests().size(), 1u);
    EXPECT_THAT(server->requests()[0], HasSubstr("\r\nAccept-Encoding: gzip\r\n"));
  }
}

TEST(HttpClient, UndecodableGzipEndsTheBodyButKeepsTheAnswer) {
  auto server = serve(LoopbackHttpServer::answering(
      httpAnswer(200, "this is not gzip at all", "Content-Encoding: gzip\r\n")));
  HttpRequest request = getRequest(server->port());
  request.acceptGzip = true;

  base::Result<HttpResponse> response = sendHttpRequest(request);

  ASSERT_TRUE(response) << response.error().text();
  EXPECT_EQ(response->status, 200);
  EXPECT_EQ(response->body, "");
  EXPECT_FALSE(response->complete);
}

TEST(HttpClient, ABodyTheConnectionCutsIsIncomplete) {
  auto server = serve(LoopbackHttpServer::answering(
      "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\nConnection: close\r\n\r\n"
      "{\"device_id\": \"d\"}"));

  base::Result<HttpResponse> response = sendHttpRequest(getRequest(server->port()));

  ASSERT_TRUE(response) << response.error().text();
  EXPECT_EQ(response->status, 200);
  EXPECT_EQ(response->body, R"({"device_id": "d"})");
  EXPECT_FALSE(response->complete);
}

TEST(HttpClient, TrickledBodyIsCutAtTheTotalTimeout) {
  auto server = serve([](const std::string&, LoopbackSocket& connection) {
    if (!connection.sendAll("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n")) return;
    for (int i = 0; i < 100 && connection.sendAll("x"); ++i) {
      std::this_thread::sleep_for(milliseconds(50));
    }
  });
  HttpRequest request = getRequest(server->port());
  request.totalTimeout = milliseconds(700);
  const auto start = std::chrono::steady_clock::now();

  base::Result<HttpResponse> response = sendHttpRequest(request);

  const milliseconds took = since(start);
  ASSERT_TRUE(response) << response.error().text();
  EXPECT_EQ(response->status, 200);
  EXPECT_THAT(response->body.size(), ::testing::AllOf(::testing::Gt(0u), ::testing::Lt(1000u)));
  EXPECT_EQ(response->body, std::string(response->body.size(), 'x'));
  EXPECT_FALSE(response->complete);
  EXPECT_GE(took, milliseconds(600));
  EXPECT_LT(took, milliseconds(2500));
}

TEST(HttpClient, SilentServerFailsAtTheResponseHeaderTimeout) {
  // Listening but never accepting: the connection opens and the request goes unanswered.
  base::Result<LoopbackSocket> silent = LoopbackSocket::listen(false);
  ASSERT_TRUE(silent) << silent.error().text();
  HttpRequest request = getRequest(silent->localPort());
  request.responseHeaderTimeout = milliseconds(400);
  request.totalTimeout = milliseconds(5000);
  const auto start = std::chrono::steady_clock::now();

  base::Result<HttpResponse> response = sendHttpRequest(request);

  const milliseconds took = since(start);
  EXPECT_FALSE(response);
  EXPECT_GE(took, milliseconds(350));
  EXPECT_LT(took, milliseconds(3000));
}

TEST(HttpClient, FailsWithoutAnAnswer) {
  auto garbage = serve(LoopbackHttpServer::answering("not http at all\r\n\r\n"));
  const int ports[] = {closedPort(), garbage->port()};
  for (int port : ports) {
    SCOPED_TRACE(port);
    base::Result<HttpResponse> response = sendHttpRequest(getRequest(port));
    ASSERT_FALSE(response);
    EXPECT_FALSE(response.error().text().empty());
  }
}

// A port beyond 16 bits, or one too large for any integer type, is an error like any other.
TEST(HttpClient, RefusesPortsOutsideTheRange) {
  for (const char* port : {"0", "65536", "4294967296", "99999999999999999999999"}) {
    HttpRequest request = getRequest(1);
    request.url = std::string("http://u:Pw0rdMark@127.0.0.1:") + port + "/";
    base::Result<HttpResponse> response = sendHttpRequest(request);
    ASSERT_FALSE(response) << port;
    EXPECT_EQ(response.error().text().find("Pw0rdMark"), std::string::npos)
        << response.error().text();
  }
}

// Restores an environment variable when it goes.
class ScopedEnv {
 public:
  ScopedEnv(std::string name, const std::string& value)
      : name_(std::move(name)), saved_(getEnv(name_)) {
    (void)setEnv(name_, value);
  }
  ~ScopedEnv() { (void)(saved_ ? setEnv(name_, *saved_) : unsetEnv(name_)); }

 private:
  std::string name_;
  std::optional<std::string> saved_;
};

TEST(HttpClient, IgnoresProxiesFromTheEnvironment) {
  auto server = serve(LoopbackHttpServer::answering(httpAnswer(200, "direct")));
  const std::string proxy = "http://127.0.0.1:" + std::to_string(closedPort());
  ScopedEnv lower("http_proxy", proxy), upper("HTTP_PROXY", proxy), all("ALL_PROXY", proxy);
  ScopedEnv noProxy("NO_PROXY", "");

  base::Result<HttpResponse> response = sendHttpRequest(getRequest(server->port()));

  ASSERT_TRUE(response) << response.error().text();
  EXPECT_EQ(response->body, "direct");
}

// A request to a host that does not resolve, so that only a proxy can answer it.
HttpRequest unresolvableRequest() {
  HttpRequest request = getRequest(0);
  request.url = "http://tarnview-test.invalid/v1/rules";
  return request;
}

TEST(HttpClient, FixedProxyGetsTheRequestWithBasicCredentials) {
  // "agent:p@ss"
  const std::string credentials = "\r\nProxy-Authorization: Basic YWdlbnQ6cEBzcw==\r\n";
  auto proxy = serve([&credentials](const std::string& request, LoopbackSocket& connection) {
    connection.sendAll(request.find(credentials) != std::string::npos
                           ? httpAnswer(200, "via proxy")
                           : httpAnswer(407, "", "Proxy-Authenticate: Basic realm=\"test\"\r\n"));
  });
  ScopedEnv noProxy("NO_PROXY", "*");
  HttpRequest request = unresolvableRequest();
  request.proxy = ProxyMode::Fixed;
  request.proxyURL = "http://agent:p%40ss@127.0.0.1:" + std::to_string(proxy->port());

  base::Result<HttpResponse> response = sendHttpRequest(request);

  ASSERT_TRUE(response) << response.error().text();
  EXPECT_EQ(response->status, 200);
  EXPECT_EQ(response->body, "via proxy");
  ASSERT_FALSE(proxy->requests().empty());
  const std::string sent = proxy->requests().back();
  // WinHTTP names the default port too.
  EXPECT_THAT(sent, StartsWith("GET http://tarnview-test.invalid"));
  EXPECT_THAT(sent, HasSubstr("/v1/rules HTTP/1.1\r\n"));
  EXPECT_THAT(sent, HasSubstr(credentials));
}

TEST(HttpClient, EnvironmentProxyIsUsedUnlessNoProxyNamesTheHost) {
  auto proxy = serve(LoopbackHttpServer::answering(httpAnswer(200, "via proxy")));
  ScopedEnv upper("HTTP_PROXY", "127.0.0.1:" + std::to_string(proxy->port()));
  HttpRequest request = unresolvableRequest();
  request.proxy = ProxyMode::Environment;
  {
    ScopedEnv noProxy("NO_PROXY", "example.com");
    base::Result<HttpResponse> response = sendHttpRequest(request);
    ASSERT_TRUE(response) << response.error().text();
    EXPECT_EQ(response->body, "via proxy");
  }
  ScopedEnv noProxy("NO_PROXY", "example.com,.invalid");
  EXPECT_FALSE(sendHttpRequest(request));
  EXPECT_EQ(proxy->requests().size(), 1u);
}

}  // namespace
}  // namespace tarnview::platform
