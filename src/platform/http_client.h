#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

#include "base/error.h"

namespace tarnview::platform {

struct HttpHeader {
  std::string name;
  std::string value;
};

enum class ProxyMode {
  None,  // always a direct connection, whatever the system or the environment says
};

// One HTTP exchange. Every request gets a connection of its own, closed afterwards.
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
};

struct HttpResponse {
  int status = 0;
  // At most bodyLimit bytes. Once the headers have arrived, a failure while reading the
  // body (a time-out, a cut connection, an undecodable encoding) ends the body there and is
  // not an error.
  std::string body;
};

// Sends the request and waits for the answer. A response of any status, redirects included,
// is a success; failures are those of the exchange itself (refused, timed out, malformed).
base::Result<HttpResponse> sendHttpRequest(const HttpRequest& request);

}  // namespace tarnview::platform
