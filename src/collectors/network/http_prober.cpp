/*
 * Fetches a path from a loopback port over plain HTTP and caches the outcome by port and path. Get
 * looks in the cache, then has fetch try the IPv4 and, on an error, the IPv6 loopback; fetch
 * builds and parses the URL and hands a request to the sender. mu_ guards the cache alone.
 */
#include "collectors/network/http_prober.h"

#include <chrono>
#include <utility>

#include "base/text/quote.h"
#include "base/url/url.h"

namespace tarnview::collectors {
namespace {

using std::chrono::milliseconds;

platform::HttpRequest probeRequest(std::string url) {
  platform::HttpRequest request;
  request.url = std::move(url);
  request.headers = {
      {"User-Agent", "Tarnview/agent"},
      {"Accept", "application/json, text/html;q=0.5, */*;q=0.1"},
      {"Connection", "close"},
  };
  request.connectTimeout = milliseconds(800);
  request.responseHeaderTimeout = milliseconds(1500);
  request.totalTimeout = milliseconds(2500);
  request.followRedirects = false;
  request.acceptGzip = true;
  request.bodyLimit = kProbeBodyLimit;
  request.proxy = platform::ProxyMode::None;
  return request;
}

}  // namespace

HTTPProber::HTTPProber(platform::HttpSender send) : send_(std::move(send)) {}

ProbeResult HTTPProber::Get(int64_t port, std::string_view path) {
  // Uses the path as given, before fetch adds a slash, so "x" and "/x" are separate entries.
  const std::string key = std::to_string(port) + " " + std::string(path);
  {
    std::lock_guard lock(mu_);
    if (auto found = cache_.find(key); found != cache_.end()) return found->second;
  }
  // Runs without the lock, so a slow probe does not hold up other threads. Two threads missing the
  // same key at once both send, and the later result replaces the earlier one.
  ProbeResult result = fetch("127.0.0.1", port, path);
  if (!result) result = fetch("[::1]", port, path);
  {
    std::lock_guard lock(mu_);
    cache_.insert_or_assign(key, result);
  }
  return result;
}

ProbeResult HTTPProber::fetch(std::string_view host, int64_t port, std::string_view path) const {
  std::string address = "http://" + std::string(host) + ":" + std::to_string(port);
  if (!path.starts_with('/')) address += '/';
  address += path;
  base::Result<base::URL> url = base::URL::parse(address);
  // Ends here, before send_, when the address does not parse.
  if (!url) return std::unexpected(std::move(url.error()));
  ProbeResult response = send_(probeRequest(url->toString()));
  if (!response)
    return base::fail(base::Error::wrap("get " + base::quote(address), response.error()));
  return response;
}

}  // namespace tarnview::collectors
