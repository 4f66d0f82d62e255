#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "base/error.h"

namespace tarnview::platform {

struct HttpHeader {
  std::string name;
  std::string value;
};

enum class ProxyMode {
  None,         // always a direct connection, whatever the system or the environment says
  Environment,  // HTTPS_PROXY, HTTP_PROXY and NO_PROXY decide, as environmentProxyFor does
  Fixed,        // always proxyURL
};

// One HTTP exchange. Every request gets a connection of its own, closed afterwards. https
// requests use TLS 1.2 or newer and verify the server against the system's trust store.
struct HttpRequest {
  std::string method = "GET";
  std::string url;
  std::vector<HttpHeader> headers;
  std::string body;  // sent only when not empty
  // Zero means no limit of that kind.
  std::chrono::milliseconds connectTimeout{0};
  std::chrono::milliseconds responseHeaderTimeout{0};  // counted from sending the request
  std::chrono::milliseconds totalTimeout{0};           // the whole exchange, body included
  bool followRedirects = false;
  // Asks for gzip ("Accept-Encoding: gzip") and decodes it before bodyLimit applies.
  bool acceptGzip = false;
  std::size_t bodyLimit = 1 << 20;  // bytes; the rest of the body is not read
  ProxyMode proxy = ProxyMode::None;
  // For ProxyMode::Fixed: an http or https URL; its user name and password, if any, go to the
  // proxy as Basic authentication.
  std::string proxyURL;
  // Offers HTTP/2 to https servers; http stays HTTP/1.1.
  bool allowHttp2 = false;
};

struct HttpResponse {
  int status = 0;
  // At most bodyLimit bytes. Once the headers have arrived, a failure while reading the
  // body (a time-out, a cut connection, an undecodable encoding) ends the body there and is
  // not an error.
  std::string body;
  // The headers of the final answer, in the order received.
  std::vector<HttpHeader> headers;
  // False when the body ended early: cut at bodyLimit, or by such a failure. A caller that
  // decodes the body as a whole document must not take a part for the whole.
  bool complete = true;

  // The value of the first header of that name (letter case ignored), or nullptr.
  const std::string* header(std::string_view name) const;
};

// Where a request goes through a proxy: the proxy's URL without user information, and the
// credentials for Basic authentication.
struct ProxyServer {
  std::string url;  // "http://host:port" or "https://host:port"
  std::string username;
  std::string password;
  bool hasCredentials = false;
};

// The proxy the request's settings and, for ProxyMode::Environment, the process environment
// choose; nullopt for a direct connection. Fails for a fixed proxy URL that is not an http or
// https URL with a host.
base::Result<std::optional<ProxyServer>> proxyServerFor(const HttpRequest& request);

// Appends "Name: value" header lines of a raw response head to headers; the status line and
// anything without a colon are skipped.
void appendHeaderLines(std::string_view head, std::vector<HttpHeader>& headers);

// Sends the request and waits for the answer. A response of any status, redirects included,
// is a success; failures are those of the exchange itself (refused, timed out, malformed).
base::Result<HttpResponse> sendHttpRequest(const HttpRequest& request);

// Gets the HTTP client ready on another thread, so that a run that will send a request soon
// does not wait for it then; where the client needs no loading it does nothing. The loading
// ends, at the latest, when the returned thread goes away: a process that exits while the
// client's libraries still start up tears down what they are using.
[[nodiscard]] std::jthread prepareHttpClient();

// Something that sends one request: sendHttpRequest in the agent, a fake in tests.
using HttpSender = std::function<base::Result<HttpResponse>(const HttpRequest& request)>;

}  // namespace tarnview::platform
