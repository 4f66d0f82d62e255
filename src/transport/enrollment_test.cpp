/*
 * Runs enrolment through a Client whose HTTP exchange is a plain function, so no request leaves
 * the process. Tests choose the answer, call Enroll and compare what that leaves behind: the
 * returned status, the identity held in memory and the identity file in a temporary state
 * directory. Where a console is used, its list of sent requests shows what went out. A further
 * Client built on the same directory plays the part of the next start and shows what was kept on
 * disk.
 */
#include "transport/enrollment.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>

#include "base/json/json_parser.h"
#include "config/policy.h"
#include "platform/files/whole_file.h"
#include "testsupport/fake_console.h"
#include "testsupport/temp_dir.h"
#include "transport/client.h"

namespace tarnview::transport {
namespace {

using ::testing::HasSubstr;

// The URL has a path of its own, so the tests also show that "/v1/enroll" is added after "/tenant"
// instead of replacing it.
constexpr const char* kServer = "http://127.0.0.1:8080/tenant";

// The order of the members matters: they are initialised as declared, and the client's initialiser
// uses both the directory and the console's sender. They are destroyed in reverse, so the client
// goes first.
struct EnrollFixture {
  testsupport::TempDir dir;
  testsupport::FakeConsole console;
  Client client = *Client::New(kServer, dir.path(), "0.4.5", console.sender());
};

TEST(IsToken, AllowsLettersDigitsUnderscoreAndDashUpTo128Bytes) {
  EXPECT_TRUE(isToken("dev_A-9"));
  EXPECT_TRUE(isToken(std::string(128, 'x')));
  // Lengths 0 and 129 lie just outside the range. The last text holds a letter whose UTF-8 bytes
  // are not ASCII.
  for (std::string bad : {std::string(), std::string(129, 'x'), std::string("device.1"),
                          std::string("a b"), std::string("d\u00e9v")}) {
    EXPECT_FALSE(isToken(bad)) << bad;
  }
}

TEST(Enroll, EmptyTokenFailsWithoutARequest) {
  EnrollFixture f;
  base::Status enrolled = f.client.Enroll("", {});
  ASSERT_FALSE(enrolled);
  EXPECT_EQ(enrolled.error().text(), "no enrollment token configured (set EnrollmentToken via " +
                                         std::string(config::policyPlaceName()) +
                                         " or config.json)");
  // The token is checked before the exchange, so a device without one never bothers the console.
  EXPECT_TRUE(f.console.sent.empty());
}

TEST(Enroll, SendsTokenKeyVersionAndFactsThenStoresTheIdentity) {
  EnrollFixture f;
  // The answer spells the member name in another letter case and carries an unknown member;
  // neither may stop the id from being read.
  f.console.answer = {200, R"({"Device_ID": "dev_42", "other": [1]})", {}};
  // The second fact has the same name as the member that carries the client's version, and the
  // fact's value replaces "0.4.5" in the request.
  ASSERT_TRUE(f.client.Enroll("tok", {{"hostname", "pc1"}, {"agent_version", "fact wins"}}));

  ASSERT_EQ(f.console.sent.size(), 1u);
  const platform::HttpRequest& request = f.console.sent[0];
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.url, std::string(kServer) + "/v1/enroll");
  ASSERT_EQ(request.headers.size(), 1u);
  EXPECT_EQ(request.headers[0].name, "Content-Type");
  EXPECT_EQ(request.headers[0].value, "application/json");
  // The body is compared as one text, so member order and spacing count: the names come sorted,
  // without blanks.
  EXPECT_EQ(request.body, R"({"agent_version":"fact wins","hostname":"pc1","pubkey":")" +
                              f.client.PublicKeyB64() + R"(","token":"tok"})");

  ASSERT_TRUE(f.client.Enrolled());
  // regex_match has to cover the whole text, so even a line feed after the closing brace would
  // fail. The time differs on each run and is checked by shape only. 43 Base64 characters and one
  // "=" are the padded form of 32 bytes.
  const std::string stored = *platform::readFile(f.client.identityPath());
  // std::regex: GoogleTest's own on Windows knows no bracket expressions.
  EXPECT_TRUE(
      std::regex_match(stored, std::regex("\\{\n"
                                          "  \"device_id\": \"dev_42\",\n"
                                          "  \"server_url\": \"http://127.0.0.1:8080/tenant\",\n"
                                          "  \"enrolled_at\": \"[0-9-]+T[0-9:.]+Z\",\n"
                                          "  \"public_key\": \"[A-Za-z0-9+/]{43}=\"\n"
                                          "\\}")))
      << stored;
  EXPECT_THAT(stored, HasSubstr(f.client.PublicKeyB64()));
  // This client shares nothing but the directory with the first one, so its device id can only
  // come from disk.
  base::Result<Client> next = Client::New(kServer, f.dir.path(), "0.4.5");
  ASSERT_TRUE(next);
  ASSERT_TRUE(next->Enrolled());
  EXPECT_EQ(next->identity->DeviceID, "dev_42");
}

TEST(Enroll, RefusedAnswersNameTheStatusOrTheBody) {
  // The expected excerpt is 160 characters long: "<html>", the masked line feed and "<body>" make
  // 13, which leaves room for 147 of the 300 "x".
  const std::string html = "<html>\n<body>" + std::string(300, 'x') + "</body></html>";
  // The text before the padding pushes this past 1048576 bytes. The case below closes the string
  // and the object, so the full body is valid JSON and only its size can be the reason for
  // refusal.
  const std::string oneMiB = R"({"device_id": "dev_1", "pad": ")" + std::string(1 << 20, 'x');
  struct Case {
    const char* name;
    int status;
    std::string body;
    std::string error;
  };
  // An empty error text marks the case that has to succeed.
  const Case cases[] = {
      {"128 characters", 200, "{\"device_id\": \"" + std::string(128, 'd') + "\"}", ""},
      {"129 characters", 200, "{\"device_id\": \"" + std::string(129, 'd') + "\"}",
       "enroll: bad response: {\"device_id\": \"" + std::string(129, 'd') + "\"}"},
      {"dot", 200, R"({"device_id": "device.1"})",
       R"(enroll: bad response: {"device_id": "device.1"})"},
      {"non-ASCII letter", 200, "{\"device_id\": \"d\u00e9v\"}",
       R"(enroll: bad response: {"device_id": "d?v"})"},
      {"number", 200, R"({"device_id": 12345})", R"(enroll: bad response: {"device_id": 12345})"},
      {"missing", 200, "null", "enroll: bad response: null"},
      {"html", 200, html, "enroll: bad response: <html>?<body>" + std::string(147, 'x') + "\u2026"},
      {"over 1 MiB, cut", 200, oneMiB + "\"}",
       "answer from http://127.0.0.1:8080/tenant/v1/enroll larger than 1048576 bytes"},
      {"created", 201, R"({"device_id": "dev_1"})", R"(enroll: HTTP 201: {"device_id": "dev_1"})"},
      {"redirect", 302, "", "enroll: HTTP 302: "},
      {"unknown token", 401, " {\"error\": \"unknown token\"}\n",
       R"(enroll: HTTP 401: {"error": "unknown token"})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EnrollFixture f;
    // The platform client stops reading at the limit the request names.
    f.console.answer = {c.status, c.body, {}};
    platform::HttpSender capped = [&f](const platform::HttpRequest& request) {
      base::Result<platform::HttpResponse> response = f.console.sender()(request);
      // Completeness has to be decided before the cut below: afterwards the body always fits the
      // limit, and an oversized answer would pass as complete.
      response->complete = response->body.size() <= request.bodyLimit;
      response->body.resize(std::min(response->body.size(), request.bodyLimit));
      return response;
    };
    // Built on the fixture's directory but with the capped sender, which the fixture's own client
    // does not use.
    Client client = *Client::New(kServer, f.dir.path(), "0.4.5", capped);
    base::Status enrolled = client.Enroll("tok", {});
    // Status, memory and disk have to agree: a refused answer leaves neither an identity in the
    // client nor a file.
    EXPECT_EQ(enrolled ? "" : enrolled.error().text(), c.error);
    EXPECT_EQ(client.Enrolled(), c.error.empty());
    EXPECT_EQ(platform::readFile(client.identityPath()).has_value(), c.error.empty());
  }
}

// A connection that drops mid-body leaves a document that may decode; it is still no answer.
TEST(Enroll, AnAnswerCutShortIsAnErrorUnlessItIsARefusal) {
  const struct {
    int status;
    std::string error;
  } cases[] = {
      {200, "answer from http://127.0.0.1:8080/tenant/v1/enroll cut short after 23 bytes"},
      {401, R"(enroll: HTTP 401: {"device_id": "dev_1"})"},
  };
  for (const auto& c : cases) {
    EnrollFixture f;
    // The object ends at byte 22 and the blank is byte 23, so the part received decodes as it
    // stands; only the final false marks it as cut short.
    f.console.answer = {c.status, R"({"device_id": "dev_1"} )", {}, false};
    Client client = *Client::New(kServer, f.dir.path(), "0.4.5", f.console.sender());
    base::Status enrolled = client.Enroll("tok", {});
    ASSERT_FALSE(enrolled);
    EXPECT_EQ(enrolled.error().text(), c.error);
    EXPECT_FALSE(client.Enrolled());
  }
}

TEST(Enroll, ExchangeFailureIsReturnedUnchanged) {
  testsupport::TempDir dir;
  platform::HttpSender failing =
      [](const platform::HttpRequest&) -> base::Result<platform::HttpResponse> {
    return base::fail("Connection refused");
  };
  Client client = *Client::New(kServer, dir.path(), "0.4.5", failing);
  base::Status enrolled = client.Enroll("tok", {});
  ASSERT_FALSE(enrolled);
  // The text has no "enroll: " in front, unlike the errors made from an answer.
  EXPECT_EQ(enrolled.error().text(), "Connection refused");
}

TEST(Enroll, AgainReplacesTheIdentityWithTheSameKey) {
  EnrollFixture f;
  f.console.answer = {200, R"({"device_id": "first"})", {}};
  ASSERT_TRUE(f.client.Enroll("tok", {}));
  f.console.answer = {200, R"({"device_id": "second"})", {}};
  ASSERT_TRUE(f.client.Enroll("tok", {}));
  EXPECT_EQ(f.client.identity->DeviceID, "second");
  // The body contains the public key, so equal bodies prove that the second enrolment made no new
  // key.
  EXPECT_EQ(f.console.sent[0].body, f.console.sent[1].body);
  EXPECT_EQ(Client::New(kServer, f.dir.path(), "0.4.5")->identity->DeviceID, "second");
}

TEST(Enroll, UnwritableIdentityFailsButTheClientIsEnrolled) {
  EnrollFixture f;
  f.console.answer = {200, R"({"device_id": "dev_1"})", {}};
  // Changed only after New has run, so the client is built normally and just the later write meets
  // a directory that does not exist.
  f.client.StateDir = f.dir.path("missing/dir");
  base::Status enrolled = f.client.Enroll("tok", {});
  EXPECT_FALSE(enrolled);
  // The console has accepted the device by now, so the id stays usable in this process although
  // the call reports the failed write.
  EXPECT_TRUE(f.client.Enrolled());
}

}  // namespace
}  // namespace tarnview::transport
