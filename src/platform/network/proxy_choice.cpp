/*
 * Decides whether a request goes through an environment proxy, and through which one.
 * ProxyEnvironment::read captures the settings as plain strings; environmentProxyFor picks one by
 * the target's scheme, lets goesDirect test the target against the NO_PROXY text, and only then
 * has proxyURLOf parse the setting. The NO_PROXY text is parsed afresh on each call, entry by
 * entry, through exclusionOf and excludes, so nothing is kept between calls.
 */
#include "platform/network/proxy_choice.h"

#include <string_view>
#include <vector>

#include "base/ip/ip_bytes.h"
#include "base/unicode/unicode.h"

namespace tarnview::platform {
namespace {

std::string firstSet(const ProxyEnvironment::Lookup& lookup, const std::string& upper,
                     const std::string& lower) {
  for (const std::string* name : {&upper, &lower}) {
    std::optional<std::string> value = lookup(*name);
    if (value && !value->empty()) return *value;
  }
  return "";
}

// "host:port" split like Go's net.SplitHostPort; nullopt when the text has no port.
std::optional<std::pair<std::string, std::string>> splitHostPort(std::string_view text) {
  // "[::1]:443" gives "::1" and "443"; a bracketed host without a ":" right after the "]" has no
  // port.
  if (text.starts_with('[')) {
    const std::size_t close = text.find(']');
    if (close == std::string_view::npos || close + 1 >= text.size() || text[close + 1] != ':') {
      return std::nullopt;
    }
    return std::pair{std::string(text.substr(1, close - 1)), std::string(text.substr(close + 2))};
  }
  const std::size_t colon = text.rfind(':');
  // Several colons without brackets count as no port, which keeps a bare IPv6 address such as
  // fd00::5 whole.
  if (colon == std::string_view::npos || text.find(':') != colon) return std::nullopt;
  return std::pair{std::string(text.substr(0, colon)), std::string(text.substr(colon + 1))};
}

// One entry of NO_PROXY.
struct Exclusion {
  enum class Kind { Everything, Network, Address, Domain } kind;
  base::IPNetwork network;
  base::IPBytes address{};
  std::string domain;  // with a leading "."
  bool matchesBareDomain = false;
  std::string port;  // empty: any port
};

std::optional<Exclusion> exclusionOf(std::string_view entry) {
  const std::string text = base::unicode::toLower(base::unicode::trimSpace(entry));
  if (text.empty()) return std::nullopt;
  if (text == "*") return Exclusion{Exclusion::Kind::Everything};
  // A network is returned before a port is split off, so its entry applies to every port.
  if (std::optional<base::IPNetwork> net = base::IPNetwork::parse(text)) {
    return Exclusion{Exclusion::Kind::Network, *net};
  }
  std::string host = text, port;
  if (auto split = splitHostPort(text)) {
    // An entry such as ":443" has a port but no host and is dropped.
    if (split->first.empty()) return std::nullopt;
    host = split->first;
    port = split->second;
  }
  if (std::optional<base::IPBytes> ip = base::parseIP(host)) {
    return Exclusion{Exclusion::Kind::Address, {}, *ip, "", false, port};
  }
  // "*.example.com" becomes ".example.com" and matches subdomains only. "example.com" gets the
  // same dot, but bare records that the domain itself matches too.
  if (host.starts_with("*.")) host.erase(0, 1);
  const bool bare = !host.starts_with('.');
  if (bare) host.insert(0, 1, '.');
  return Exclusion{Exclusion::Kind::Domain, {}, {}, host, bare, port};
}

bool excludes(const Exclusion& e, const std::string& host, const std::string& port,
              const std::optional<base::IPBytes>& ip) {
  const bool portMatches = e.port.empty() || e.port == port;
  switch (e.kind) {
    case Exclusion::Kind::Everything:
      return true;
    case Exclusion::Kind::Network:
      return ip && e.network.contains(*ip);
    case Exclusion::Kind::Address:
      return ip && *ip == e.address && portMatches;
    case Exclusion::Kind::Domain:
      // The leading dot in the suffix keeps "notexample.com" from matching "example.com"; the
      // second comparison drops that dot.
      return (host.ends_with(e.domain) ||
              (e.matchesBareDomain && host == std::string_view(e.domain).substr(1))) &&
             portMatches;
  }
  return false;
}

bool goesDirect(const base::URL& target, const std::string& noProxy) {
  const std::string host = base::unicode::toLower(target.hostname());
  std::string port = target.port();
  // The scheme's default port is filled in so that an entry like "example.com:443" matches an
  // https target that names no port.
  if (port.empty()) port = target.scheme == "https" ? "443" : "80";
  if (host == "localhost") return true;
  const std::optional<base::IPBytes> ip = base::parseIP(host);
  if (ip && base::isLoopback(*ip)) return true;
  std::string_view rest = noProxy;
  while (true) {
    const std::size_t comma = rest.find(',');
    // Without a further comma, substr(0, npos) takes the whole rest, so the last entry is still
    // tested before the loop ends. Blank entries give nullopt and are skipped.
    if (std::optional<Exclusion> e = exclusionOf(rest.substr(0, comma))) {
      if (excludes(*e, host, port, ip)) return true;
    }
    if (comma == std::string_view::npos) return false;
    rest.remove_prefix(comma + 1);
  }
}

std::optional<base::URL> proxyURLOf(const std::string& setting) {
  base::Result<base::URL> url = base::URL::parse(setting);
  if (!url || url->scheme.empty() || url->host.empty()) {
    if (base::Result<base::URL> withScheme = base::URL::parse("http://" + setting)) {
      return *withScheme;
    }
  }
  if (!url) return std::nullopt;
  return *url;
}

}  // namespace

ProxyEnvironment ProxyEnvironment::read(const Lookup& lookup) {
  return {firstSet(lookup, "HTTP_PROXY", "http_proxy"),
          firstSet(lookup, "HTTPS_PROXY", "https_proxy"), firstSet(lookup, "NO_PROXY", "no_proxy")};
}

std::optional<base::URL> environmentProxyFor(const base::URL& target, const ProxyEnvironment& env) {
  // Schemes other than http and https have no setting, hence the null pointer.
  const std::string* setting = target.scheme == "https"  ? &env.httpsProxy
                               : target.scheme == "http" ? &env.httpProxy
                                                         : nullptr;
  if (setting == nullptr || setting->empty()) return std::nullopt;
  if (goesDirect(target, env.noProxy)) return std::nullopt;
  return proxyURLOf(*setting);
}

}  // namespace tarnview::platform
