#include "base/text/credential_mask.h"

#include <gtest/gtest.h>

namespace tarnview::base {
namespace {

TEST(MaskCredentials, HidesPasswordsOfValidAndBrokenURLs) {
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {"no url here", "no url here"},
      {"https://console.example/v1", "https://console.example/v1"},
      {"https://alice@console.example/", "https://alice@console.example/"},
      {"https://alice:s3cret@console.example/v1", "https://alice:xxxxx@console.example/v1"},
      {"https://alice:xxxxx@h/", "https://alice:xxxxx@h/"},
      // Broken by a space, by a slash and by an "@" inside the password.
      {R"(invalid "https://u:pass word@h:443")", R"(invalid "https://u:xxxxx@h:443")"},
      {"https://u:pa/ss@h/x", "https://u:xxxxx@h/x"},
      {"http://u:p@ss@h", "http://u:xxxxx@h"},
      {"a https://u:one@h/x and http://v:two@k", "a https://u:xxxxx@h/x and http://v:xxxxx@k"},
      {"https://u:one@h\nmail bob:x@y", "https://u:xxxxx@h\nmail bob:x@y"},
      {"https://u:one@h\r\nsee bob:x@y http://v:two@k",
       "https://u:xxxxx@h\r\nsee bob:x@y http://v:xxxxx@k"},
      {"://:secret@", "://:xxxxx@"},
  };
  for (const Case& c : cases) EXPECT_EQ(maskCredentials(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace tarnview::base
