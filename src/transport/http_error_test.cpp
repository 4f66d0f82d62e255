/*
 * Checks in two tables how a response body becomes a short excerpt for error texts, and what
 * HTTPError reads from a status and body. No client or server is involved.
 */
#include "transport/http_error.h"

#include <gtest/gtest.h>

#include "transport/snippet.h"

namespace tarnview::transport {
namespace {

TEST(Snippet, TrimsMasksAndCuts) {
  struct Case {
    std::string body;
    std::string excerpt;
  };
  // Masking works per character, not per byte: a two-byte letter or a four-byte emoji becomes one
  // "?", while each invalid byte gets its own. The limit of 160 counts characters too: in the last
  // row 159 "x" and two letters make 161, so one "?" stays and the ellipsis follows.
  const Case cases[] = {
      {"  plain text \n", "plain text"},
      {" \t\r\n", ""},
      {"a\tb\nc\x7f", "a?b?c?"},
      {"gr\u00fc\u00dfe \U0001F600", "gr??e ?"},
      {"bad \xff\xfe bytes", "bad ?? bytes"},
      {std::string(160, 'x'), std::string(160, 'x')},
      {std::string(161, 'x'), std::string(160, 'x') + "\u2026"},
      {std::string(159, 'x') + "\u00e9\u00e9", std::string(159, 'x') + "?\u2026"},
  };
  for (const Case& c : cases) EXPECT_EQ(snippet(c.body), c.excerpt) << c.body;
}

TEST(HTTPError, ReadsRevocationAndRetryAdvice) {
  struct Case {
    int status;
    const char* body;
    bool revoked;
    bool unauthorized;
    std::int64_t retryAfter;
  };
  // Revocation needs both the status and the text, so 401 and 410 with the same words do not
  // count.
  const Case cases[] = {
      {403, "device revoked", true, false, 0},
      {403, "this device revoked by admin", true, false, 0},
      {403, "DEVICE REVOKED", false, false, 0},
      {403, "forbidden", false, false, 0},
      {401, "device revoked", false, true, 0},
      {410, "device revoked", false, false, 0},
      {429, R"({"retry_after_seconds": 300})", false, false, 300},
      {429, R"({"Retry_After_Seconds": 7})", false, false, 7},
      {429, R"({"retry_after_seconds": -5})", false, false, 0},
      {429, R"({"retry_after_seconds": "300"})", false, false, 0},
      {429, R"({"retry_after_seconds": 1.5})", false, false, 0},
      {429, R"([300])", false, false, 0},
      {429, "", false, false, 0},
  };
  for (const Case& c : cases) {
    const HTTPError error{c.status, c.body};
    SCOPED_TRACE(error.Error());
    EXPECT_EQ(error.Revoked(), c.revoked);
    EXPECT_EQ(error.Unauthorized(), c.unauthorized);
    EXPECT_EQ(error.RetryAfterSeconds(), c.retryAfter);
  }
  EXPECT_EQ((HTTPError{500, "boom"}.Error()), "HTTP 500: boom");
}

}  // namespace
}  // namespace tarnview::transport
