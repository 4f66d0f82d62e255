/*
 * Enrols the device with the console: Client::Enroll posts the token, public key, agent version
 * and facts as JSON, then takes the device id from the answer. The id must pass isToken before it
 * becomes part of the client's identity, which is then written to the state file. Each failure
 * returns at once, so nothing is stored unless all earlier steps succeeded.
 */
#include "transport/enrollment.h"

#include <chrono>

#include "base/json/json_reader.h"
#include "base/json/json_writer.h"
#include "base/time/time_text.h"
#include "config/policy.h"
#include "platform/state_protection/state_files.h"
#include "transport/client.h"
#include "transport/snippet.h"

namespace tarnview::transport {
namespace {

constexpr std::size_t kEnrollAnswerLimit = 1 << 20;
constexpr std::size_t kMaxTokenBytes = 128;

struct EnrollAnswer {
  std::string deviceID;
};

void bindEnrollAnswer(base::json::Fields& f, EnrollAnswer& answer) {
  f.field("device_id", answer.deviceID);
}

// The ranges are spelled out because isalnum depends on the locale and is undefined for negative
// char values.
bool isTokenByte(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-';
}

// The fixed members first, so that a fact of the same name replaces them.
base::Result<std::string> enrollBody(std::string_view token, const std::string& publicKey,
                                     const std::string& version, const Facts& facts) {
  Facts members = {
      {"token", std::string(token)}, {"pubkey", publicKey}, {"agent_version", version}};
  for (const auto& [key, value] : facts) members[key] = value;
  base::json::Writer writer;
  writer.beginObject();
  for (const auto& [key, value] : members) writer.key(key).string(value);
  writer.endObject();
  return writer.finish();
}

std::string nowText() {
  return base::formatTime(base::TimePoint::fromUtc(std::chrono::system_clock::now()));
}

}  // namespace

bool isToken(std::string_view text) {
  // A text of 128 bytes passes and one of 129 does not.
  if (text.empty() || text.size() > kMaxTokenBytes) return false;
  for (char c : text) {
    if (!isTokenByte(c)) return false;
  }
  return true;
}

base::Status Client::Enroll(std::string_view token, const Facts& facts) {
  // Checked before anything is sent, so a missing token costs no request and the error can name
  // where to set it.
  if (token.empty()) {
    return base::fail("no enrollment token configured (set EnrollmentToken via " +
                      std::string(config::policyPlaceName()) + " or config.json)");
  }
  base::Result<std::string> body = enrollBody(token, PublicKeyB64(), Version, facts);
  if (!body) return std::unexpected(body.error());
  platform::HttpRequest request;
  request.method = "POST";
  request.url = ServerURL + "/v1/enroll";
  request.headers = {{"Content-Type", "application/json"}};
  request.body = std::move(*body);
  base::Result<platform::HttpResponse> response = send(std::move(request), kEnrollAnswerLimit);
  if (!response) return std::unexpected(response.error());
  // Only 200 counts as enrolled; another success code such as 201 is an error as well.
  if (response->status != 200) {
    return base::fail("enroll: HTTP " + std::to_string(response->status) + ": " +
                      snippet(response->body));
  }
  base::Result<EnrollAnswer> answer =
      base::json::decode<EnrollAnswer>(response->body, bindEnrollAnswer);
  // The decode result is tested first because answer has a deviceID only on success. Well-formed
  // JSON with an empty or malformed id ends in the same error.
  if (!answer || !isToken(answer->deviceID)) {
    return base::fail("enroll: bad response: " + snippet(response->body));
  }
  // The server URL and key are stored with the id because loadIdentity accepts the file only for
  // that same pair. The member is set before the write, so it holds the new identity even when
  // storing fails and an error is returned.
  identity = Identity{answer->deviceID, ServerURL, nowText(), PublicKeyB64()};
  base::Result<std::string> stored = encodeIdentity(*identity);
  if (!stored) return std::unexpected(stored.error());
  return platform::writeStateFileAtomic(identityPath(), *stored, 0600);
}

}  // namespace tarnview::transport
