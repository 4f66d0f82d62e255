#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/json/json_value.h"
#include "platform/network/http_client.h"
#include "transport/device_key.h"
#include "transport/identity.h"

namespace tarnview::transport {

// The device facts sent with an enrollment, by key.
using Facts = std::map<std::string, std::string>;

// The console's current rule pack, still unverified.
struct RulesDownload {
  std::string pack;       // the body exactly as received
  std::string signature;  // X-Rules-Signature, trimmed
  std::string version;
};

inline constexpr std::chrono::seconds kExchangeTimeout{30};
// What is read of a signed request's answer or a rule pack; the rest is left unread.
inline constexpr std::size_t kAnswerLimit = 4 << 20;

// The agent's link to the management console: its base URL, the device key and, once
// enrolled, the device's identity. Used by one task at a time.
class Client {
 public:
  // Checks the server URL, creates the state directory (0755), loads or creates device.key and
  // loads device.json.
  static base::Result<Client> New(std::string serverURL, std::string stateDir, std::string version,
                                  platform::HttpSender send = platform::sendHttpRequest);
  // New, then, for a non-empty proxy URL, every request through that http or https proxy
  // (the environment's proxy settings are then not consulted).
  static base::Result<Client> NewWithProxy(std::string serverURL, std::string stateDir,
                                           std::string version, const std::string& proxyURL,
                                           platform::HttpSender send = platform::sendHttpRequest);

  bool Enrolled() const { return identity.has_value(); }
  std::string PublicKeyB64() const { return key_.publicKeyBase64(); }
  std::string keyPath() const;
  std::string identityPath() const;

  // Exchanges the enrollment token for a device id and stores the identity in device.json.
  base::Status Enroll(std::string_view token, const Facts& facts);
  // A POST of the body (written compactly, members in the order held) signed with the device
  // key; the answer's JSON object ({} for "null"). Refusals carry an HTTPError.
  base::Result<base::json::Value> Post(std::string_view path, const base::json::Value& body);
  // The console's rule pack and its signature; the caller verifies them.
  base::Result<RulesDownload> FetchRules();

  std::string ServerURL;
  std::string StateDir;
  std::string Version;
  std::optional<Identity> identity;

 private:
  Client(std::string serverURL, std::string stateDir, std::string version, DeviceKey key,
         platform::HttpSender send);

  // The request with the client's settings: the exchange time-out, no redirects, HTTP/2 when
  // offered and the proxy.
  base::Result<platform::HttpResponse> send(platform::HttpRequest request,
                                            std::size_t bodyLimit) const;

  DeviceKey key_;
  platform::HttpSender send_;
  std::string proxyURL_;  // empty: the environment decides
};

// Accepts https URLs, and http to exactly "localhost", "127.0.0.1" or "::1"; refuses URLs with
// user information or without a host.
base::Status checkServerURL(std::string_view serverURL);

}  // namespace tarnview::transport
