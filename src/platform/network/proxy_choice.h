#pragma once

#include <functional>
#include <optional>
#include <string>

#include "base/url/url.h"

namespace tarnview::platform {

// The proxy settings of the environment, each from the upper-case variable or, when that is
// unset or empty, the lower-case one.
struct ProxyEnvironment {
  std::string httpProxy;
  std::string httpsProxy;
  std::string noProxy;

  using Lookup = std::function<std::optional<std::string>(const std::string& name)>;
  static ProxyEnvironment read(const Lookup& lookup);
};

// The proxy for a request to `target` under the environment's settings, following the rules
// of Go's ProxyFromEnvironment: https URLs use HTTPS_PROXY, http URLs HTTP_PROXY; loopback
// hosts and "localhost" always go direct, as do hosts NO_PROXY names ("*", an IP, a CIDR
// network, a domain with its subdomains, ".domain" or "*.domain" for subdomains only, each
// with an optional port). A proxy written without a scheme is read as http. nullopt means a
// direct connection, also when the proxy setting does not parse.
std::optional<base::URL> environmentProxyFor(const base::URL& target, const ProxyEnvironment& env);

}  // namespace tarnview::platform
