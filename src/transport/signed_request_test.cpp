/*
 * Checks the signed text, the request that Post builds around it and the handling of answers. The
 * central test acts as the console would: it rebuilds the signed text from the recorded request
 * alone and verifies the signature with libsodium and the client's public key. The others feed in
 * prepared answers and look at the decoded value or at the error and its chain.
 */
#include "transport/signed_request.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sodium.h>

#include "base/json/json_parser.h"
#include "base/json/json_writer.h"
#include "testsupport/fake_console.h"
#include "testsupport/temp_dir.h"
#include "transport/client.h"
#include "transport/http_error.h"

namespace tarnview::transport {
namespace {

using ::testing::StartsWith;

// A client that counts as enrolled without any exchange, because the constructor sets its identity
// directly. The members are ready by then, as they are initialised before the constructor's body
// runs. The server argument goes into the identity only; the client's own URL is fixed.
struct PostFixture {
  explicit PostFixture(const std::string& server = "https://console.example.com/agent") {
    client.identity = Identity{"dev_7", server, "", client.PublicKeyB64()};
  }
  testsupport::TempDir dir;
  testsupport::FakeConsole console;
  Client client =
      *Client::New("https://console.example.com/agent", dir.path(), "0.4.5", console.sender());
};

std::string headerOf(const platform::HttpRequest& request, const std::string& name) {
  for (const platform::HttpHeader& h : request.headers) {
    if (h.name == name) return h.value;
  }
  // Differs from an empty value, so a missing header shows up clearly in a failed comparison.
  return "<absent>";
}

std::string decodeBase64(const std::string& text) {
  // Decoded bytes are fewer than their Base64 characters, so this size is enough; the resize below
  // then cuts to the real length, for instance from 88 to 64.
  std::string out(text.size(), '\0');
  std::size_t length = 0;
  sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(),
                    text.size(), nullptr, &length, nullptr, sodium_base64_VARIANT_ORIGINAL);
  out.resize(length);
  return out;
}

TEST(SigningString, JoinsTheFourPartsWithoutAFinalLineFeed) {
  // With an empty body the last part is the SHA-256 of no bytes at all; it is still present.
  EXPECT_EQ(signingString("1700000000", "POST", "/v1/report", ""),
            "1700000000\nPOST\n/v1/report\n"
            "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

TEST(Post, NotEnrolledSendsNothing) {
  // Built by hand because PostFixture would give the client an identity.
  testsupport::TempDir dir;
  testsupport::FakeConsole console;
  Client client =
      *Client::New("https://console.example.com", dir.path(), "0.4.5", console.sender());
  base::Result<base::json::Value> answer = client.Post("/v1/report", base::json::Value());
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error().text(), "not enrolled");
  EXPECT_TRUE(console.sent.empty());
}

TEST(Post, SignsWhatAVerifierRebuildsFromTheRequest) {
  PostFixture f;
  // Chosen to show that the body keeps its member order and the spelling of 2.50, while "<", "&"
  // and ">" are written as escapes.
  const base::json::Value body = *base::json::parse(R"({"b": "<&>", "a": [1, 2.50]})");
  ASSERT_TRUE(f.client.Post("/v1/report", body));

  ASSERT_EQ(f.console.sent.size(), 1u);
  const platform::HttpRequest& request = f.console.sent[0];
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.url, "https://console.example.com/agent/v1/report");
  EXPECT_EQ(request.body, R"({"b":"\u003c\u0026\u003e","a":[1,2.50]})");
  EXPECT_EQ(request.headers.size(), 5u);
  EXPECT_EQ(headerOf(request, "Content-Type"), "application/json");
  EXPECT_EQ(headerOf(request, "User-Agent"), "Tarnview/0.4.5");
  EXPECT_EQ(headerOf(request, "X-Device-Id"), "dev_7");
  const std::string timestamp = headerOf(request, "X-Timestamp");
  const long long seconds = std::stoll(timestamp);
  // Allows five seconds between signing and this check.
  EXPECT_NEAR(seconds,
              std::chrono::duration_cast<std::chrono::seconds>(
                  std::chrono::system_clock::now().time_since_epoch())
                  .count(),
              5);
  // 64 signature bytes fill 22 groups of three, the last one padded, and each group takes four
  // characters: 88.
  EXPECT_EQ(headerOf(request, "X-Signature").size(), 88u);

  // The path includes "/agent" from the server URL, since that is the path in the request line.
  const std::string message = signingString(timestamp, "POST", "/agent/v1/report", request.body);
  const std::string signature = decodeBase64(headerOf(request, "X-Signature"));
  const std::string publicKey = decodeBase64(f.client.PublicKeyB64());
  ASSERT_EQ(signature.size(), 64u);
  // libsodium returns 0 for a valid signature. The signature and key are captured, so each call
  // varies only the text.
  auto verifies = [&](const std::string& signed_) {
    return crypto_sign_verify_detached(
               reinterpret_cast<const unsigned char*>(signature.data()),
               reinterpret_cast<const unsigned char*>(signed_.data()), signed_.size(),
               reinterpret_cast<const unsigned char*>(publicKey.data())) == 0;
  };
  EXPECT_TRUE(verifies(message));
  // The two refusals show that the signature depends on the full path and on every byte of the
  // body: the first drops "/agent", the second adds one blank.
  EXPECT_FALSE(verifies(signingString(timestamp, "POST", "/v1/report", request.body)));
  EXPECT_FALSE(verifies(signingString(timestamp, "POST", "/agent/v1/report", request.body + " ")));
}

TEST(Post, AnswersBecomeAMapOrAnError) {
  struct Case {
    const char* name;
    int status;
    std::string body;
    std::string result;  // the encoded map, or the error text
  };
  // A "null" answer counts as an empty object, whereas an array is an error. The 500 row shows the
  // body cut to 160 characters and an ellipsis.
  const Case cases[] = {
      {"object", 200, R"({"heartbeat_minutes": 5, "rules_outdated": true})",
       R"({"heartbeat_minutes":5,"rules_outdated":true})"},
      {"null", 200, "null", "{}"},
      {"array", 200, "[]", "bad json from server: expected object, got array"},
      {"not JSON", 200, "this is not json", "bad json from server: "},
      {"error", 500, std::string(500, 'e'), "HTTP 500: " + std::string(160, 'e') + "\u2026"},
      {"blank error", 503, " \r\n\t", "HTTP 503: "},
      {"redirect", 302, "", "HTTP 302: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PostFixture f;
    f.console.answer = {c.status, c.body, {}};
    base::Result<base::json::Value> answer = f.client.Post("/v1/report", base::json::Value());
    if (answer) {
      EXPECT_EQ(base::json::encodeAsRead(*answer), c.result);
    } else {
      // Only the beginning is compared, because the row that is not JSON leaves out the decoder's
      // own words.
      EXPECT_THAT(answer.error().text(), StartsWith(c.result));
    }
  }
}

TEST(Post, RefusalsAreFoundInTheErrorChain) {
  PostFixture f;
  f.console.answer = {429, R"({"retry_after_seconds": 300})", {}};
  base::Result<base::json::Value> answer = f.client.Post("/v1/report", base::json::Value());
  ASSERT_FALSE(answer);
  // Adds a layer as a caller might, so that the HTTPError has to be found beneath the outermost
  // error.
  const base::Error wrapped = base::Error::wrap("report", answer.error());
  const HTTPError* refusal = wrapped.find<HTTPError>();
  ASSERT_NE(refusal, nullptr);
  EXPECT_EQ(refusal->Status, 429);
  EXPECT_EQ(refusal->RetryAfterSeconds(), 300);
  EXPECT_EQ(wrapped.text(), R"(report: HTTP 429: {"retry_after_seconds": 300})");
}

TEST(Post, BadJsonKeepsTheDecoderErrorAsCause) {
  PostFixture f;
  f.console.answer = {200, "[]", {}};
  base::Result<base::json::Value> answer = f.client.Post("/v1/report", base::json::Value());
  ASSERT_FALSE(answer);
  // Checked first, because the next line dereferences the cause.
  ASSERT_NE(answer.error().cause(), nullptr);
  EXPECT_EQ(answer.error().text(), "bad json from server: " + answer.error().cause()->text());
}

}  // namespace
}  // namespace tarnview::transport
