/*
 * Fetches the rules pack and returns its bytes together with the signature header and the version
 * read from the pack. A signature has to be present, but it is not verified here.
 */
#include "base/json/json_reader.h"
#include "base/unicode/unicode.h"
#include "transport/client.h"

namespace tarnview::transport {
namespace {

struct PackVersion {
  std::string version;
};

void bindPackVersion(base::json::Fields& f, PackVersion& pack) { f.field("version", pack.version); }

}  // namespace

base::Result<RulesDownload> Client::FetchRules() {
  platform::HttpRequest request;
  request.url = ServerURL + "/v1/rules";
  base::Result<platform::HttpResponse> response = send(std::move(request), kAnswerLimit);
  if (!response) return std::unexpected(response.error());
  if (response->status != 200) {
    return base::fail("rules: HTTP " + std::to_string(response->status));
  }
  const std::string* header = response->header("X-Rules-Signature");
  // Trimming comes before the test for emptiness, so a header of blanks counts as no signature.
  const std::string signature(header ? base::unicode::trimSpace(*header) : std::string_view());
  if (signature.empty()) return base::fail("rules: server sent no signature");
  base::Result<PackVersion> pack = base::json::decode<PackVersion>(response->body, bindPackVersion);
  if (!pack || pack->version.empty()) return base::fail("rules: invalid pack");
  // The version was decoded into its own string, so the body can be moved out unchanged.
  return RulesDownload{std::move(response->body), signature, pack->version};
}

}  // namespace tarnview::transport
