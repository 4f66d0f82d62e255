#include "base/url/url_redaction.h"

#include <gtest/gtest.h>

namespace tarnview::base {
namespace {

TEST(UrlRedaction, MasksPasswordsAndHidesUnparsableText) {
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {"word", "word"},
      {"", ""},
      {"https://alice:s3cret@console.example/v1?x=1", "https://alice:xxxxx@console.example/v1?x=1"},
      {"https://alice@console.example/", "https://alice@console.example/"},
      {"ftp://user:secret@proxy:21", "ftp://user:xxxxx@proxy:21"},
      {"HTTP://h/a\"b", "http://h/a%22b"},
      {"http://h/%zz", "<url>"},
      {"http://a b@h/", "<url>"},
      {"http://a b:secret@x", "<url>"},
      {"https:///alice:s3cret@console.example/", "https:///alice:xxxxx@console.example/"},
  };
  for (const Case& c : cases) EXPECT_EQ(redactedUrl(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace tarnview::base
