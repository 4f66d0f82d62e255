/*
 * Sends a JSON body to the console as a signed request and decodes the answer. Post encodes the
 * body once, signs a text made of time, method, path and body hash with the device key, and puts
 * the signature and the values a verifier needs into the headers. It requires an identity, since
 * the device id is one of them.
 */
#include "transport/signed_request.h"

#include <sodium.h>

#include <array>
#include <chrono>

#include "base/json/json_reader.h"
#include "base/json/json_writer.h"
#include "base/url/url.h"
#include "transport/client.h"
#include "transport/http_error.h"
#include "transport/snippet.h"

namespace tarnview::transport {
namespace {

std::string unixSecondsNow() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  return std::to_string(std::chrono::duration_cast<std::chrono::seconds>(now).count());
}

}  // namespace

std::string sha256Hex(std::string_view bytes) {
  std::array<unsigned char, crypto_hash_sha256_BYTES> digest{};
  crypto_hash_sha256(digest.data(), reinterpret_cast<const unsigned char*>(bytes.data()),
                     bytes.size());
  // Two digits for each of the 32 bytes plus the terminating zero that sodium_bin2hex writes: 65
  // characters, of which pop_back leaves 64.
  std::string hex(2 * digest.size() + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), digest.data(), digest.size());
  hex.pop_back();
  return hex;
}

std::string signingString(std::string_view timestamp, std::string_view method,
                          std::string_view path, std::string_view body) {
  std::string text;
  text.append(timestamp).append("\n").append(method).append("\n").append(path).append("\n");
  return text + sha256Hex(body);
}

base::Result<base::json::Value> Client::Post(std::string_view path, const base::json::Value& body) {
  if (!identity) return base::fail("not enrolled");
  base::json::Writer writer;
  base::json::writeAsRead(writer, body);
  base::Result<std::string> encoded = writer.finish();
  if (!encoded) return std::unexpected(encoded.error());
  // The signature covers the path of the complete URL, including a path in ServerURL: "/agent" and
  // "/v1/report" sign as "/agent/v1/report".
  base::Result<base::URL> url = base::URL::parse(ServerURL + std::string(path));
  if (!url) return std::unexpected(url.error());

  // Read once and used for both signature and header; a second reading could fall into the next
  // second and break verification.
  const std::string timestamp = unixSecondsNow();
  const std::string signature =
      key_.signBase64(signingString(timestamp, "POST", url->path, *encoded));
  platform::HttpRequest request;
  request.method = "POST";
  request.url = url->toString();
  request.headers = {{"Content-Type", "application/json"},
                     {"User-Agent", "Tarnview/" + Version},
                     {"X-Device-Id", identity->DeviceID},
                     {"X-Timestamp", timestamp},
                     {"X-Signature", signature}};
  // Moved only after signing, so the bytes sent are those that were hashed.
  request.body = std::move(*encoded);
  base::Result<platform::HttpResponse> response = send(std::move(request), kAnswerLimit);
  if (!response) return std::unexpected(response.error());
  if (response->status != 200) {
    return base::fail(HTTPError{response->status, snippet(response->body)}.toError());
  }
  base::Result<base::json::Value> answer = base::json::decodeObject(response->body);
  if (!answer) return base::fail(base::Error::wrap("bad json from server", answer.error()));
  return answer;
}

}  // namespace tarnview::transport
