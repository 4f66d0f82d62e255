/*
 * Does the HTTP client's work that needs no connection: choosing a proxy, splitting header lines
 * and finding a header. proxyServerFor turns the request's mode into a direct connection, the
 * fixed proxy or the environment's choice, and serverOf splits the chosen URL into an address and
 * credentials. appendHeaderLines builds the kind of list that HttpResponse::header searches.
 */
#include "platform/network/http_client.h"

#include <string>

#include "base/unicode/unicode.h"
#include "base/url/url.h"
#include "platform/network/proxy_choice.h"
#include "platform/processes/env.h"

namespace tarnview::platform {
namespace {

ProxyServer serverOf(const base::URL& proxy) {
  ProxyServer server;
  std::string port = proxy.port();
  if (port.empty()) port = proxy.scheme == "https" ? "443" : "80";
  const std::string host = proxy.hostname();
  // A colon in the host marks an IPv6 address, which needs brackets to keep its colons apart from
  // the port's: ::1 with port 3128 gives "[::1]:3128".
  const bool ipv6 = host.find(':') != std::string::npos;
  server.url = proxy.scheme + "://" + (ipv6 ? "[" + host + "]" : host) + ":" + port;
  if (proxy.user) {
    server.username = proxy.user->username;
    server.password = proxy.user->password;
    server.hasCredentials = true;
  }
  return server;
}

}  // namespace

const std::string* HttpResponse::header(std::string_view name) const {
  for (const HttpHeader& h : headers) {
    if (base::unicode::equalFold(h.name, name)) return &h.value;
  }
  return nullptr;
}

void appendHeaderLines(std::string_view head, std::vector<HttpHeader>& headers) {
  while (!head.empty()) {
    const std::size_t end = head.find('\n');
    const std::string_view line = head.substr(0, end);
    // Without a newline the remainder is the last line, and emptying head ends the loop.
    head = end == std::string_view::npos ? std::string_view() : head.substr(end + 1);
    const std::size_t colon = line.find(':');
    // The status line is matched by its prefix because its reason phrase may hold a colon.
    if (colon == std::string_view::npos || line.starts_with("HTTP/")) continue;
    // Splitting at the first colon keeps later ones in the value, and trimming also takes off the
    // "\r" before the newline.
    headers.push_back({std::string(base::unicode::trimSpace(line.substr(0, colon))),
                       std::string(base::unicode::trimSpace(line.substr(colon + 1)))});
  }
}

base::Result<std::optional<ProxyServer>> proxyServerFor(const HttpRequest& request) {
  if (request.proxy == ProxyMode::None) return std::nullopt;
  if (request.proxy == ProxyMode::Fixed) {
    base::Result<base::URL> proxy = base::URL::parse(request.proxyURL);
    if (!proxy || (proxy->scheme != "http" && proxy->scheme != "https") || proxy->host.empty()) {
      // A URL that did not parse has no redacted form, so the message shows "<url>" instead of the
      // raw text, which may hold a password.
      return base::fail("invalid proxy url " + (proxy ? proxy->redacted() : std::string("<url>")));
    }
    return serverOf(*proxy);
  }
  base::Result<base::URL> target = base::URL::parse(request.url);
  if (!target) return std::unexpected(target.error());
  const ProxyEnvironment env = ProxyEnvironment::read(getEnv);
  std::optional<base::URL> proxy = environmentProxyFor(*target, env);
  // Unlike a fixed proxy, an environment proxy without a host is no error but means a direct
  // connection.
  if (!proxy || proxy->host.empty()) return std::nullopt;
  return serverOf(*proxy);
}

}  // namespace tarnview::platform
