#include "base/url/url.h"

#include <gtest/gtest.h>

namespace tarnview::base {
namespace {

TEST(Url, ParsesComponentsAndWritesCanonicalForm) {
  struct Case {
    std::string in, scheme, host, path, rawQuery, fragment, out;
  };
  const Case cases[] = {
      {"HTTPS://Example.COM/a", "https", "Example.COM", "/a", "", "", "https://Example.COM/a"},
      {"http://h/p?q=1&r=%20#frag%20x", "http", "h", "/p", "q=1&r=%20", "frag x",
       "http://h/p?q=1&r=%20#frag%20x"},
      // An escaped slash must survive: it is not a path separator.
      {"http://h/a%2Fb", "http", "h", "/a/b", "", "", "http://h/a%2Fb"},
      {"http://h/a b/\"x\"", "http", "h", "/a b/\"x\"", "", "", "http://h/a%20b/%22x%22"},
      {"http://h/p?", "http", "h", "/p", "", "", "http://h/p?"},
      {"http://h#", "http", "h", "", "", "", "http://h"},
      {"file:///etc/hosts", "file", "", "/etc/hosts", "", "", "file:///etc/hosts"},
      {"http:/only/path", "http", "", "/only/path", "", "", "http:/only/path"},
      {"http://[::1]:9000/v1", "http", "[::1]:9000", "/v1", "", "", "http://[::1]:9000/v1"},
      {"http://[fe80::1%25en0]/", "http", "[fe80::1%en0]", "/", "", "", "http://[fe80::1%25en0]/"},
      // A non-ASCII zone byte is written escaped, and that form reads back.
      {"http://[fe80::1%25e\xA7]/", "http", "[fe80::1%e\xA7]", "/", "", "",
       "http://[fe80::1%25e%A7]/"},
      {"http://[fe80::1%25e%A7]/", "http", "[fe80::1%e\xA7]", "/", "", "",
       "http://[fe80::1%25e%A7]/"},
      {"http://h:8080", "http", "h:8080", "", "", "", "http://h:8080"},
      {"http://h:/", "http", "h:", "/", "", "", "http://h:/"},
      // Relative references.
      {"word", "", "", "word", "", "", "word"},
      {"", "", "", "", "", "", ""},
      {"../up/x?y=1#z", "", "", "../up/x", "y=1", "z", "../up/x?y=1#z"},
      {"//host/p", "", "host", "/p", "", "", "//host/p"},
      {"/abs/a%2fb", "", "", "/abs/a/b", "", "", "/abs/a%2fb"},
      {"?q", "", "", "", "q", "", "?q"},
      {"*", "", "", "*", "", "", "*"},
  };
  for (const Case& c : cases) {
    const auto url = URL::parse(c.in);
    ASSERT_TRUE(url.has_value()) << c.in << ": " << url.error().text();
    EXPECT_EQ(url->scheme, c.scheme) << c.in;
    EXPECT_EQ(url->host, c.host) << c.in;
    EXPECT_EQ(url->path, c.path) << c.in;
    EXPECT_EQ(url->rawQuery, c.rawQuery) << c.in;
    EXPECT_EQ(url->fragment, c.fragment) << c.in;
    EXPECT_EQ(url->toString(), c.out) << c.in;
    EXPECT_FALSE(url->user.has_value()) << c.in;
  }
}

TEST(Url, RootlessTextAfterSchemeIsOpaque) {
  // A bare "host:port" reads as scheme "localhost" with opaque "8080": no host at all.
  const auto url = URL::parse("localhost:8080");
  ASSERT_TRUE(url.has_value());
  EXPECT_EQ(url->scheme, "localhost");
  EXPECT_EQ(url->opaque, "8080");
  EXPECT_EQ(url->host, "");

  const auto mail = URL::parse("mailto:Joe@Example.com?subject=hi");
  ASSERT_TRUE(mail.has_value());
  EXPECT_EQ(mail->opaque, "Joe@Example.com");
  EXPECT_EQ(mail->toString(), "mailto:Joe@Example.com?subject=hi");
}

TEST(Url, HostnameAndPort) {
  struct Case {
    std::string in, hostname, port;
  };
  const Case cases[] = {
      {"http://example.com", "example.com", ""},
      {"http://example.com:8443/x", "example.com", "8443"},
      {"http://example.com:/x", "example.com", ""},
      {"http://[::1]:9000", "::1", "9000"},
      {"http://[::1]", "::1", ""},
      {"http://[fe80::1%25eth0]:80", "fe80::1%eth0", "80"},
      {"http://u:p@127.0.0.1:1", "127.0.0.1", "1"},
  };
  for (const Case& c : cases) {
    const auto url = URL::parse(c.in);
    ASSERT_TRUE(url.has_value()) << c.in << ": " << url.error().text();
    EXPECT_EQ(url->hostname(), c.hostname) << c.in;
    EXPECT_EQ(url->port(), c.port) << c.in;
  }
}

TEST(Url, UserInformationAndRedaction) {
  struct Case {
    std::string in, username, password;
    bool hasPassword;
    std::string out, redacted;
  };
  const Case cases[] = {
      {"https://alice@h/", "alice", "", false, "https://alice@h/", "https://alice@h/"},
      {"https://alice:s3cret@h/p", "alice", "s3cret", true, "https://alice:s3cret@h/p",
       "https://alice:xxxxx@h/p"},
      {"https://alice:@h", "alice", "", true, "https://alice:@h", "https://alice:xxxxx@h"},
      {"https://@h", "", "", false, "https://@h", "https://@h"},
      // Escapes are decoded, and re-applied to ":" and "@" inside the parts.
      {"ftp://us%40er:p%3Ass@h", "us@er", "p:ss", true, "ftp://us%40er:p%3Ass@h",
       "ftp://us%40er:xxxxx@h"},
      // The last "@" ends the user information.
      {"http://a@b:c@h", "a@b", "c", true, "http://a%40b:c@h", "http://a%40b:xxxxx@h"},
  };
  for (const Case& c : cases) {
    const auto url = URL::parse(c.in);
    ASSERT_TRUE(url.has_value()) << c.in << ": " << url.error().text();
    ASSERT_TRUE(url->user.has_value()) << c.in;
    EXPECT_EQ(url->user->username, c.username) << c.in;
    EXPECT_EQ(url->user->password, c.password) << c.in;
    EXPECT_EQ(url->user->hasPassword, c.hasPassword) << c.in;
    EXPECT_EQ(url->host, "h") << c.in;
    EXPECT_EQ(url->toString(), c.out) << c.in;
    EXPECT_EQ(url->redacted(), c.redacted) << c.in;
  }
}

TEST(Url, RejectsMalformedText) {
  struct Case {
    std::string in, error;
  };
  const Case cases[] = {
      {"http://a b", R"(parse "http://a b": invalid character " " in host name)"},
      {"http://h/%zz", R"(parse "http://h/%zz": invalid URL escape "%zz")"},
      {"http://h/a%4", R"(parse "http://h/a%4": invalid URL escape "%4")"},
      // A fragment error quotes the whole text; others the text before "#".
      {"http://h#%g1", R"(parse "http://h#%g1": invalid URL escape "%g1")"},
      {"http://h/%zz#f", R"(parse "http://h/%zz": invalid URL escape "%zz")"},
      {":foo", R"(parse ":foo": missing protocol scheme)"},
      {"1.2.3.4:80", R"(parse "1.2.3.4:80": first path segment in URL cannot contain colon)"},
      {"a b:c", R"(parse "a b:c": first path segment in URL cannot contain colon)"},
      {"http://a\nb", R"(parse "http://a\nb": invalid control character in URL)"},
      {"http://h:x", R"(parse "http://h:x": invalid port ":x" after host)"},
      {"http://h:1:2", R"(parse "http://h:1:2": invalid port ":1:2" after host)"},
      {"https://u:p@h:443\":",
       R"(parse "https://u:p@h:443\":": invalid port ":443\":" after host)"},
      // Hosts may escape only non-ASCII bytes.
      {"http://%41/", R"(parse "http://%41/": invalid URL escape "%41")"},
      {"http://[::1/", R"(parse "http://[::1/": missing ']' in host)"},
      {"http://[::1]x/", R"(parse "http://[::1]x/": invalid port "x" after host)"},
      {"http://[1.2.3.4]/", R"(parse "http://[1.2.3.4]/": invalid IP-literal)"},
      {"http://h[::1]/", R"(parse "http://h[::1]/": invalid IP-literal)"},
      {"http://[zz]/",
       R"(parse "http://[zz]/": invalid host: ParseAddr("zz"): unable to parse IP)"},
      {"http://[fe80::1%25a%0Ab]/",
       R"(parse "http://[fe80::1%25a%0Ab]/": invalid URL escape "%0A")"},
      // A bracket in a zone would end or reopen the literal once written back.
      {"p://[fe80::188%25a%5B]/", R"(parse "p://[fe80::188%25a%5B]/": invalid URL escape "%5B")"},
      {"http://[fe80::1%25a]]/",
       R"(parse "http://[fe80::1%25a]]/": invalid character "]" in host name)"},
      {"http://us er@h", R"(parse "http://us er@h": invalid userinfo)"},
      {"http://u:%zz@h", R"(parse "http://u:%zz@h": invalid URL escape "%zz")"},
  };
  for (const Case& c : cases) {
    const auto url = URL::parse(c.in);
    ASSERT_FALSE(url.has_value()) << c.in;
    EXPECT_EQ(url.error().text(), c.error);
  }
}

TEST(Url, ExtraColonsInHostAreAllowedOutsideTheWeb) {
  const auto url = URL::parse("mongodb://h1:1,h2:2/db");
  ASSERT_TRUE(url.has_value()) << url.error().text();
  EXPECT_EQ(url->host, "h1:1,h2:2");
  EXPECT_EQ(url->toString(), "mongodb://h1:1,h2:2/db");
}

TEST(Url, SerialisationKeepsPathsFromReadingAsSomethingElse) {
  const URL colonFirst{.path = "a:b/c"};
  EXPECT_EQ(colonFirst.toString(), "./a:b/c");

  const URL doubleSlash{.scheme = "http", .path = "//evil/p", .omitHost = true};
  EXPECT_EQ(doubleSlash.toString(), "http:%2F/evil/p");
  const URL doubleSlashAlone{.path = "//evil/p"};
  EXPECT_EQ(doubleSlashAlone.toString(), "%2F/evil/p");
  const auto reread = URL::parse(doubleSlashAlone.toString());
  ASSERT_TRUE(reread.has_value()) << reread.error().text();
  EXPECT_EQ(reread->path, "//evil/p");
  EXPECT_EQ(reread->toString(), "%2F/evil/p");

  const URL rootless{.scheme = "http", .host = "h", .path = "p"};
  EXPECT_EQ(rootless.toString(), "http://h/p");
}

TEST(Url, StaleRawPathIsIgnored) {
  auto url = URL::parse("http://h/a%2Fb");
  ASSERT_TRUE(url.has_value());
  url->path = "/changed";
  EXPECT_EQ(url->toString(), "http://h/changed");
}

}  // namespace
}  // namespace tarnview::base
