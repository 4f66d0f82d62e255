#include "base/url/url_escape.h"

#include <gtest/gtest.h>

namespace tarnview::base {
namespace {

TEST(UrlEscape, EachPartEscapesItsOwnSet) {
  struct Case {
    UrlPart part;
    std::string in, out;
  };
  const Case cases[] = {
      {UrlPart::kPath, "/a b/c?d#e;f,g:@&=+$\"", "/a%20b/c%3Fd%23e;f,g:@&=+$%22"},
      {UrlPart::kPathSegment, "a b/c?d;e,f:@", "a%20b%2Fc%3Fd%3Be%2Cf:@"},
      {UrlPart::kQueryComponent, "a b&c=d/\xC3\xA9~", "a+b%26c%3Dd%2F%C3%A9~"},
      {UrlPart::kUserPassword, "u:p@h/?;&", "u%3Ap%40h%2F%3F;&"},
      {UrlPart::kFragment, "a b!()*'?/", "a%20b!()*%27?/"},
      {UrlPart::kHost, "[::1]:80<>\"\xC3\xA9", "[::1]:80<>\"%C3%A9"},
  };
  for (const Case& c : cases) EXPECT_EQ(urlEscape(c.in, c.part), c.out) << c.in;
  EXPECT_EQ(pathEscape("a/b c"), "a%2Fb%20c");
  EXPECT_EQ(queryEscape("a b+c"), "a+b%2Bc");
}

TEST(UrlEscape, UnescapeDecodesAndChecksEscapes) {
  struct Case {
    UrlPart part;
    std::string in, out;
  };
  const Case ok[] = {
      {UrlPart::kPath, "a%2Fb+c%e9", "a/b+c\xE9"},
      {UrlPart::kQueryComponent, "a+b%20c", "a b c"},
      {UrlPart::kHost, "caf%C3%A9", "caf\xC3\xA9"},
      {UrlPart::kZone, "%25eth%200", "%eth 0"},
  };
  for (const Case& c : ok) {
    const auto got = urlUnescape(c.in, c.part);
    ASSERT_TRUE(got.has_value()) << c.in << ": " << got.error().text();
    EXPECT_EQ(*got, c.out);
  }

  const Case bad[] = {
      {UrlPart::kPath, "%", R"(invalid URL escape "%")"},
      {UrlPart::kPath, "ab%z", R"(invalid URL escape "%z")"},
      {UrlPart::kQueryComponent, "%zzz", R"(invalid URL escape "%zz")"},
      {UrlPart::kHost, "%2F", R"(invalid URL escape "%2F")"},
      {UrlPart::kHost, "a/b", R"(invalid character "/" in host name)"},
      {UrlPart::kZone, "%2F", R"(invalid URL escape "%2F")"},
  };
  for (const Case& c : bad) {
    const auto got = urlUnescape(c.in, c.part);
    ASSERT_FALSE(got.has_value()) << c.in;
    EXPECT_EQ(got.error().text(), c.out);
  }
}

}  // namespace
}  // namespace tarnview::base
