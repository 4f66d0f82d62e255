// The console client against tools/test_console.py: what the console verifies, and every way it
// can refuse.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "agent/enroll_command.h"
#include "base/json/json_parser.h"
#include "base/json/json_writer.h"
#include "rules/rule_store.h"
#include "testsupport/temp_dir.h"
#include "testsupport/test_console.h"
#include "transport/client.h"
#include "transport/http_error.h"

namespace tarnview::transport {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

constexpr const char* kToken = "0123456789abcdef0123456789abcdef";

std::unique_ptr<testsupport::TestConsole> startConsole(std::vector<std::string> options = {}) {
  options.insert(options.end(), {"--token", kToken});
  for (const std::string& o : testsupport::signedPackOptions()) options.push_back(o);
  auto console = testsupport::TestConsole::start(options);
  if (!console) throw std::runtime_error(console.error().text());
  return std::move(*console);
}

Facts sampleFacts() {
  collectors::SysInfo sys;
  sys.Hostname = "pc-1";
  sys.OS = "linux";
  sys.Arch = "amd64";
  return agent::enrollInfo(sys);
}

// As JSON text, the console's last log entry for the client's own endpoints. Scans of other tests
// on this machine may probe the console's port too; those entries are not ours.
std::string lastLogEntry(const testsupport::TestConsole& console) {
  auto entries = console.log();
  if (!entries) return "<no log>";
  for (auto entry = entries->rbegin(); entry != entries->rend(); ++entry) {
    const std::string* path = entry->find("path")->string();
    if (path == nullptr) continue;
    for (std::string_view endpoint : {"/v1/enroll", "/v1/report", "/v1/rules"}) {
      if (path->ends_with(endpoint)) return base::json::encodeAsRead(*entry);
    }
  }
  return "<no entry for the client>";
}

// The client's requests, with a short time-out so that a trickled answer ends soon.
platform::HttpSender impatientSender(std::vector<platform::HttpRequest>* sent = nullptr) {
  return [sent](const platform::HttpRequest& request) {
    if (sent != nullptr) sent->push_back(request);
    platform::HttpRequest shortened = request;
    shortened.totalTimeout = std::chrono::milliseconds(1500);
    return platform::sendHttpRequest(shortened);
  };
}

struct EnrolledClient {
  explicit EnrolledClient(const testsupport::TestConsole& console)
      : client(*Client::New(console.url(), dir.path(), "0.4.5", impatientSender(&sent))) {
    base::Status enrolled = client.Enroll(kToken, sampleFacts());
    if (!enrolled) throw std::runtime_error(enrolled.error().text());
  }
  testsupport::TempDir dir;
  std::vector<platform::HttpRequest> sent;
  Client client;
};

TEST(ConsoleExchange, EnrolsPostsSignedReportsAndFetchesAVerifiablePack) {
  auto console = startConsole({"--base-path", "/tenant", "--heartbeat-minutes", "15"});
  EnrolledClient device(*console);
  EXPECT_THAT(device.client.identity->DeviceID, StartsWith("dev_"));

  base::Result<base::json::Value> answer =
      device.client.Post("/v1/report", *base::json::parse(R"({"detections": [], "x": "<é>"})"));
  ASSERT_TRUE(answer) << answer.error().text();
  ASSERT_NE(answer->find("heartbeat_minutes"), nullptr);
  EXPECT_THAT(lastLogEntry(*console), HasSubstr(R"("verification":"ok")"));

  base::Result<RulesDownload> rules = device.client.FetchRules();
  ASSERT_TRUE(rules) << rules.error().text();
  EXPECT_TRUE(rules::Verify(rules->pack, rules->signature)) << rules->signature;
  EXPECT_FALSE(rules->version.empty());
}

TEST(ConsoleExchange, ConsoleRejectsATamperedReport) {
  auto console = startConsole();
  EnrolledClient device(*console);
  ASSERT_TRUE(device.client.Post("/v1/report", *base::json::parse(R"({"n": 1})")));

  platform::HttpRequest tampered = device.sent.back();
  tampered.body = R"({"n": 2})";
  base::Result<platform::HttpResponse> response = platform::sendHttpRequest(tampered);
  ASSERT_TRUE(response) << response.error().text();
  EXPECT_EQ(response->status, 401);
  EXPECT_THAT(lastLogEntry(*console), HasSubstr(R"("verification":"bad signature")"));
}

struct RefusalCase {
  const char* mode;
  const char* endpoint;
  std::string error;  // the start of the error text
};

std::string refusalOf(Client& client, const std::string& endpoint) {
  if (endpoint == "enroll") {
    base::Status s = client.Enroll(kToken, sampleFacts());
    return s ? "ok" : s.error().text();
  }
  if (endpoint == "report") {
    base::Result<base::json::Value> a = client.Post("/v1/report", base::json::Value());
    if (a) return "ok";
    const HTTPError* refusal = a.error().find<HTTPError>();
    const std::string flags = refusal == nullptr   ? ""
                              : refusal->Revoked() ? " [revoked]"
                              : refusal->Unauthorized()
                                  ? " [unauthorized]"
                                  : " [retry " + std::to_string(refusal->RetryAfterSeconds()) + "]";
    return a.error().text() + flags;
  }
  base::Result<RulesDownload> r = client.FetchRules();
  if (!r) return r.error().text();
  return rules::Verify(r->pack, r->signature)
             ? "ok"
             : "verify: " + rules::Verify(r->pack, r->signature).error().text();
}

TEST(ConsoleExchange, EveryRefusalReachesTheCallerAsItsOwnError) {
  const std::string html = "<!DOCTYPE html>?<html><head><title>Sign in</title></head>?<body>";
  const RefusalCase cases[] = {
      {"unauthorized", "report", R"(HTTP 401: {"error": "unauthorized"} [unauthorized])"},
      {"unauthorized", "rules", "rules: HTTP 401"},
      {"revoked", "report", "HTTP 403: device revoked [revoked]"},
      {"forbidden", "report", "HTTP 403: forbidden [retry 0]"},
      {"rate-limited", "report", R"(HTTP 429: {"retry_after_seconds": 119} [retry 119])"},
      {"rate-limited", "rules", "rules: HTTP 429"},
      {"server-error", "report", "HTTP 500: internal server error [retry 0]"},
      {"redirect", "report", "HTTP 302: "},
      {"redirect", "rules", "rules: HTTP 302"},
      {"html", "report", "bad json from server: "},
      {"html", "rules", "rules: invalid pack"},
      // The trickled answer is "{}" and spaces: what arrives before the time-out would still
      // decode, but it is not the whole answer.
      {"trickle", "report", "answer from {console}/v1/report cut short after "},
      {"trickle", "rules", "answer from {console}/v1/rules cut short after "},
      {"oversized", "report", "answer from {console}/v1/report larger than "},
      {"oversized", "rules", "answer from {console}/v1/rules larger than "},
      {"not-json", "report", "bad json from server: "},
      {"not-json", "rules", "rules: invalid pack"},
      {"wrong-shape", "report", "bad json from server: "},
      {"wrong-shape", "rules", "rules: invalid pack"},
      {"unsigned", "rules", "rules: server sent no signature"},
      {"bad-signature", "rules", "verify: rule pack signature invalid"},
      // Last: a console that enrolled the key again has forgotten its earlier device id.
      {"unauthorized", "enroll", R"(enroll: HTTP 401: {"error": "unauthorized"})"},
      {"revoked", "enroll", "enroll: HTTP 403: device revoked"},
      {"server-error", "enroll", "enroll: HTTP 500: internal server error"},
      {"redirect", "enroll", "enroll: HTTP 302: "},
      {"html", "enroll", "enroll: bad response: " + html},
      {"trickle", "enroll", "answer from {console}/v1/enroll cut short after "},
      {"oversized", "enroll", "answer from {console}/v1/enroll larger than "},
      {"not-json", "enroll", "enroll: bad response: this is not json"},
      {"wrong-shape", "enroll", R"(enroll: bad response: {"device_id": 12345})"},
      {"long-device-id", "enroll", "enroll: bad response: {\"device_id\": \"ddd"},
      {"dotted-device-id", "enroll", R"(enroll: bad response: {"device_id": "device.1"})"},
  };
  auto console = startConsole();
  EnrolledClient device(*console);
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + " on " + c.endpoint);
    ASSERT_TRUE(console->control(std::string(R"({"mode": ")") + c.mode + R"(", "endpoint": ")" +
                                 c.endpoint + R"(", "times": 1, "retry_after_seconds": 119})"));
    std::string error = c.error;
    if (const std::size_t at = error.find("{console}"); at != std::string::npos) {
      error.replace(at, std::string_view("{console}").size(), console->url());
    }
    EXPECT_THAT(refusalOf(device.client, c.endpoint), StartsWith(error));
    EXPECT_THAT(lastLogEntry(*console), HasSubstr(std::string("\"mode\":\"") + c.mode + "\""));
  }
  // Nothing followed a redirect, and a new enrollment makes the client whole again.
  auto entries = console->log();
  ASSERT_TRUE(entries);
  for (const base::json::Value& entry : *entries) {
    EXPECT_THAT(*entry.find("path")->string(), ::testing::Not(HasSubstr("_redirected")));
  }
  ASSERT_TRUE(device.client.Enroll(kToken, sampleFacts()));
  EXPECT_TRUE(device.client.Post("/v1/report", base::json::Value()));
}

}  // namespace
}  // namespace tarnview::transport
