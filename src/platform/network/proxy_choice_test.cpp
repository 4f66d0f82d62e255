/*
 * Tests the proxy decision with made-up settings, so the machine's own environment plays no part.
 * The lookup given to ProxyEnvironment::read is backed by a map, and the exclusion rules run as a
 * table in which one fixed pair of proxies meets a different target and NO_PROXY value in each
 * row.
 */
#include "platform/network/proxy_choice.h"

#include <gtest/gtest.h>

#include <map>

namespace tarnview::platform {
namespace {

TEST(ProxyChoice, UpperCaseVariablesWinUnlessEmpty) {
  // HTTP_PROXY is set but empty and must give way to http_proxy; HTTPS_PROXY has a value and must
  // hide https_proxy; NO_PROXY is absent.
  const std::map<std::string, std::string> vars = {{"HTTP_PROXY", ""},
                                                   {"http_proxy", "lower:1"},
                                                   {"HTTPS_PROXY", "upper:2"},
                                                   {"https_proxy", "lower:2"},
                                                   {"no_proxy", "example.com"}};
  const ProxyEnvironment env =
      ProxyEnvironment::read([&vars](const std::string& name) -> std::optional<std::string> {
        auto it = vars.find(name);
        return it == vars.end() ? std::nullopt : std::optional(it->second);
      });
  EXPECT_EQ(env.httpProxy, "lower:1");
  EXPECT_EQ(env.httpsProxy, "upper:2");
  EXPECT_EQ(env.noProxy, "example.com");
}

TEST(ProxyChoice, FollowsTheSchemeAndTheExclusions) {
  struct Case {
    const char* target;
    const char* noProxy;
    const char* proxy;  // "" for a direct connection
  };
  const Case cases[] = {
      {"https://console.example.com/v1", "", "http://https-proxy:3128"},
      {"http://console.example.com/v1", "", "http://http-proxy:80"},
      {"ftp://console.example.com/", "", ""},
      {"https://localhost:8443/", "", ""},
      {"https://127.0.0.9/", "", ""},
      {"https://[::1]:9000/", "", ""},
      {"https://console.example.com/", "*", ""},
      {"https://console.example.com/", " other.org , EXAMPLE.com ", ""},
      {"https://example.com/", "example.com", ""},
      {"https://notexample.com/", "example.com", "http://https-proxy:3128"},
      {"https://a.example.com/", ".example.com", ""},
      {"https://example.com/", ".example.com", "http://https-proxy:3128"},
      {"https://a.example.com/", "*.example.com", ""},
      {"https://example.com/", "*.example.com", "http://https-proxy:3128"},
      {"https://example.com/", "example.com:443", ""},
      {"https://example.com:8443/", "example.com:443", "http://https-proxy:3128"},
      {"https://10.1.2.3/", "10.0.0.0/8", ""},
      {"https://11.1.2.3/", "10.0.0.0/8", "http://https-proxy:3128"},
      {"https://10.1.2.3/", "10.1.2.3", ""},
      {"https://10.1.2.3:444/", "10.1.2.3:443", "http://https-proxy:3128"},
      {"https://[fd00::5]/", "[fd00::5]:443", ""},
      {"https://[fd00::5]/", "fd00::/8", ""},
      {"https://example.com/", ":443", "http://https-proxy:3128"},
  };
  const ProxyEnvironment base{"http://http-proxy:80", "https-proxy:3128", ""};
  for (const Case& c : cases) {
    ProxyEnvironment env = base;
    env.noProxy = c.noProxy;
    const std::optional<base::URL> proxy = environmentProxyFor(*base::URL::parse(c.target), env);
    EXPECT_EQ(proxy ? proxy->toString() : "", c.proxy) << c.target << " with " << c.noProxy;
  }
}

TEST(ProxyChoice, NoSettingMeansDirect) {
  const ProxyEnvironment env{"", "", ""};
  EXPECT_FALSE(environmentProxyFor(*base::URL::parse("https://example.com/"), env));
  // An http proxy alone does not serve https targets: neither setting stands in for the other.
  const ProxyEnvironment onlyHttp{"http://p:1", "", ""};
  EXPECT_FALSE(environmentProxyFor(*base::URL::parse("https://example.com/"), onlyHttp));
}

}  // namespace
}  // namespace tarnview::platform
