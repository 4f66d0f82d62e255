/*
 * Feeds FetchRules prepared answers through a fake console and checks the download or the error
 * text. One test covers a usable answer and the request behind it, the other a table of answers
 * that have to be refused.
 */
#include <gtest/gtest.h>

#include "testsupport/fake_console.h"
#include "testsupport/temp_dir.h"
#include "transport/client.h"

namespace tarnview::transport {
namespace {

TEST(FetchRules, ReturnsThePackAsSentWithItsSignatureAndVersion) {
  testsupport::TempDir dir;
  testsupport::FakeConsole console;
  // The blank at the end and the capital letters would be lost if the pack were decoded and
  // written again, so the comparison below proves that the bytes are passed on as received.
  const std::string pack = R"({"VERSION": "2026.1", "rules": []} )";
  // The header name is in lower case and its value padded: lookup ignores letter case and the
  // value is trimmed.
  console.answer = {200, pack, {{"x-rules-signature", "  c2ln  "}}};
  Client client =
      *Client::New("https://console.example.com", dir.path(), "0.4.5", console.sender());
  base::Result<RulesDownload> download = client.FetchRules();
  ASSERT_TRUE(download) << download.error().text();
  EXPECT_EQ(download->pack, pack);
  EXPECT_EQ(download->signature, "c2ln");
  EXPECT_EQ(download->version, "2026.1");
  ASSERT_EQ(console.sent.size(), 1u);
  EXPECT_EQ(console.sent[0].method, "GET");
  EXPECT_TRUE(console.sent[0].headers.empty());
  // 4 MiB, or 4194304 bytes.
  EXPECT_EQ(console.sent[0].bodyLimit, 4u << 20);
}

TEST(FetchRules, RefusesWhatCannotBeUsed) {
  // Shared by the rows that test something else, so that a missing signature is not what fails
  // them.
  const std::vector<platform::HttpHeader> signedHeader = {{"X-Rules-Signature", "c2ln"}};
  struct Case {
    const char* name;
    platform::HttpResponse answer;
    const char* error;
  };
  const Case cases[] = {
      {"status", {500, R"({"version": "1"})", signedHeader}, "rules: HTTP 500"},
      {"redirect", {302, "", signedHeader}, "rules: HTTP 302"},
      {"no signature", {200, R"({"version": "1"})", {}}, "rules: server sent no signature"},
      {"blank signature",
       {200, R"({"version": "1"})", {{"X-Rules-Signature", "   "}}},
       "rules: server sent no signature"},
      {"empty version", {200, R"({"version": ""})", signedHeader}, "rules: invalid pack"},
      {"no version", {200, R"({"rules": []})", signedHeader}, "rules: invalid pack"},
      {"version of wrong kind", {200, R"({"version": 3})", signedHeader}, "rules: invalid pack"},
      {"not JSON", {200, "<html>", signedHeader}, "rules: invalid pack"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::TempDir dir;
    testsupport::FakeConsole console;
    console.answer = c.answer;
    Client client =
        *Client::New("https://console.example.com", dir.path(), "0.4.5", console.sender());
    base::Result<RulesDownload> download = client.FetchRules();
    ASSERT_FALSE(download);
    EXPECT_EQ(download.error().text(), c.error);
  }
}

}  // namespace
}  // namespace tarnview::transport
