/*
 * Sets up the agent's link to its console and sends requests with the client's own settings. New
 * works in a fixed order: URL check, state directory, device key, then the identity, which is
 * loaded against the server URL and public key. NewWithProxy builds on New and adds a checked
 * proxy. send then overwrites the caller's time-out, redirect, body limit and proxy fields, and
 * turns a partial 200 answer into an error.
 */
#include "transport/client.h"

#include "base/text/credential_mask.h"
#include "base/text/quote.h"
#include "base/url/url.h"
#include "base/url/url_redaction.h"
#include "platform/files/directory_creation.h"
#include "platform/files/path.h"
#include "platform/processes/test_intervals.h"
#include "platform/state_protection/state_file_names.h"

namespace tarnview::transport {
namespace {

constexpr unsigned kStateDirMode = 0755;

// Apart from the class because New needs this path before a Client exists.
std::string keyPathIn(const std::string& stateDir) {
  return platform::joinPath(stateDir, platform::kDeviceKeyFileName);
}

bool isLoopbackName(std::string_view host) {
  return host == "localhost" || host == "127.0.0.1" || host == "::1";
}

// A port, where the URL names one, that a connection can use.
bool portUsable(const base::URL& url) { return url.port().empty() || url.portNumber(); }

base::Status checkProxyURL(const std::string& proxyURL) {
  base::Result<base::URL> url = base::URL::parse(proxyURL);
  if (!url || (url->scheme != "http" && url->scheme != "https") || url->host.empty()) {
    // Redacts the raw text, as parsing may have failed and left no URL object; the port message
    // below can use the parsed one.
    return base::fail("invalid proxy_url " + base::quote(base::redactedUrl(proxyURL)));
  }
  if (!portUsable(*url)) {
    return base::fail("invalid proxy_url " + base::quote(url->redacted()) +
                      ": the port must be a number from 1 to 65535");
  }
  return {};
}

}  // namespace

base::Status checkServerURL(std::string_view serverURL) {
  base::Result<base::URL> url = base::URL::parse(serverURL);
  if (!url || url->host.empty()) {
    return base::fail("invalid server_url " + base::quote(base::maskCredentials(serverURL)));
  }
  // The message leaves the URL out, so the credentials are not repeated in it.
  if (url->user) return base::fail("server_url must not contain credentials");
  if (!portUsable(*url)) {
    return base::fail("invalid server_url " + base::quote(url->redacted()) +
                      ": the port must be a number from 1 to 65535");
  }
  if (url->scheme == "https") return {};
  if (url->scheme == "http" && isLoopbackName(url->hostname())) return {};
  return base::fail("server_url must use https (http is allowed only for localhost)");
}

Client::Client(std::string serverURL, std::string stateDir, std::string version, DeviceKey key,
               platform::HttpSender send)
    : ServerURL(std::move(serverURL)),
      StateDir(std::move(stateDir)),
      Version(std::move(version)),
      key_(std::move(key)),
      send_(std::move(send)) {}

base::Result<Client> Client::New(std::string serverURL, std::string stateDir, std::string version,
                                 platform::HttpSender send) {
  // Comes first so that a refused URL leaves no directory or key file behind.
  if (base::Status checked = checkServerURL(serverURL); !checked) {
    return std::unexpected(checked.error());
  }
  if (base::Status made = platform::createDirectories(stateDir, kStateDirMode); !made) {
    return std::unexpected(made.error());
  }
  // The directory must exist by now, as a new key is stored in it. This also has to come before
  // stateDir is moved into the client.
  base::Result<DeviceKey> key = loadOrCreateKey(keyPathIn(stateDir));
  if (!key) return std::unexpected(key.error());
  Client client(std::move(serverURL), std::move(stateDir), std::move(version), std::move(*key),
                std::move(send));
  // Reads the client's members because the parameters were moved from just above.
  client.identity = loadIdentity(client.identityPath(), client.ServerURL, client.PublicKeyB64());
  return client;
}

base::Result<Client> Client::NewWithProxy(std::string serverURL, std::string stateDir,
                                          std::string version, const std::string& proxyURL,
                                          platform::HttpSender send) {
  base::Result<Client> client =
      New(std::move(serverURL), std::move(stateDir), std::move(version), std::move(send));
  // With an empty proxy URL proxyURL_ stays empty, which send takes as the sign to use the
  // environment's proxy.
  if (!client || proxyURL.empty()) return client;
  if (base::Status checked = checkProxyURL(proxyURL); !checked) {
    return std::unexpected(checked.error());
  }
  client->proxyURL_ = proxyURL;
  return client;
}

std::string Client::keyPath() const { return keyPathIn(StateDir); }

std::string Client::identityPath() const { return platform::joinPath(StateDir, platform::kDeviceFileName); }

base::Result<platform::HttpResponse> Client::send(platform::HttpRequest request,
                                                  std::size_t bodyLimit) const {
  request.totalTimeout =
      platform::testShortenedInterval("TARNVIEW_TEST_EXCHANGE_TIMEOUT_SECONDS", kExchangeTimeout);
  // A redirect therefore comes back to the caller as the answer, and the request is not repeated
  // at another address.
  request.followRedirects = false;
  request.allowHttp2 = true;
  request.bodyLimit = bodyLimit;
  request.proxy = proxyURL_.empty() ? platform::ProxyMode::Environment : platform::ProxyMode::Fixed;
  request.proxyURL = proxyURL_;
  base::Result<platform::HttpResponse> response = send_(request);
  // A console's answer is decoded as one document, so a part of one must not pass for it.
  if (response && response->status == 200 && !response->complete) {
    // The size tells the two causes apart. With a limit of 4194304 bytes, an incomplete body of
    // that size is reported as larger, and one of 1000 bytes as cut short. Other statuses pass
    // through even when incomplete.
    const std::string size = std::to_string(response->body.size());
    return base::fail("answer from " + base::redactedUrl(request.url) +
                      (response->body.size() >= bodyLimit ? " larger than " + size + " bytes"
                                                          : " cut short after " + size + " bytes"));
  }
  return response;
}

}  // namespace tarnview::transport
