#include "agent/redact.h"

#include <gtest/gtest.h>

namespace tarnview::agent {
namespace {

TEST(Redact, RedactErrRewritesOnlyWordsHoldingCredentialURLs) {
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      // The usual text of a failed request: quotes dropped, the closing one kept as %22.
      {R"(Post "https://alice:s3cret@console.example/v1/report": dial tcp: no such host)",
       "Post https://alice:xxxxx@console.example/v1/report%22: dial tcp: no such host"},
      {"connection refused", "connection refused"},
      {R"(Get "https://console.example/v1/rules": EOF)",
       R"(Get "https://console.example/v1/rules": EOF)"},
      {"user alice@example.com denied", "user alice@example.com denied"},
      // With a port and no path the trailing quote lands in the port: nothing is shown.
      {R"(Post "https://u:p@h:443": EOF)", "Post <url> EOF"},
      {"a https://u:p@h/x then again https://u:p@h/x",
       "a https://u:xxxxx@h/x then again https://u:xxxxx@h/x"},
      // Fields end at any Unicode white space (here U+00A0 and U+2003).
      {"x\xC2\xA0https://u:p@h/y\xE2\x80\x83z", "x\xC2\xA0https://u:xxxxx@h/y\xE2\x80\x83z"},
  };
  for (const Case& c : cases) EXPECT_EQ(redactErr(base::Error(c.in)).text(), c.out) << c.in;
}

TEST(Redact, RedactErrDropsTheCause) {
  const base::Error wrapped = base::Error::wrap("report", base::Error("https://u:p@h/ refused"));
  const base::Error redacted = redactErr(wrapped);
  EXPECT_EQ(redacted.text(), "report: https://u:xxxxx@h/ refused");
  EXPECT_EQ(redacted.cause(), nullptr);
}

}  // namespace
}  // namespace tarnview::agent
