#include "collectors/network/netstat_output.h"

#include <optional>

#include "base/text/decimal.h"
#include "base/text/text_fields.h"

namespace tarnview::collectors {
namespace {

constexpr std::size_t kMaxLineLength = 64 * 1024;

// Translated Windows names the state in its own language ("ABHÖREN", "ESCUCHANDO"), but only
// a listening socket has no remote end.
bool hasNoRemoteEnd(std::string_view foreignAddress) {
  return foreignAddress == "0.0.0.0:0" || foreignAddress == "[::]:0";
}

// "  TCP    0.0.0.0:135    0.0.0.0:0    LISTENING    1044"
std::optional<ListeningSocket> listeningSocket(std::string_view line) {
  const std::vector<std::string_view> fields = base::splitFields(line);
  if (fields.size() < 5 || fields[0] != "TCP" || !hasNoRemoteEnd(fields[2])) return std::nullopt;
  const std::string_view local = fields[1];
  const std::size_t colon = local.rfind(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const std::optional<std::int64_t> port = base::parseDecimal(local.substr(colon + 1));
  if (!port || *port < 1 || *port > 65535) return std::nullopt;
  return ListeningSocket{std::string(fields[4]), std::string(local),
                         std::string(local.substr(0, colon)), *port,
                         base::parseDecimal(fields[4]).value_or(0)};
}

}  // namespace

std::vector<ListeningSocket> parseNetstatListening(std::string_view output) {
  std::vector<ListeningSocket> sockets;
  while (!output.empty()) {
    const std::size_t lf = output.find('\n');
    std::string_view line = output.substr(0, lf);
    output.remove_prefix(lf == std::string_view::npos ? output.size() : lf + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.size() > kMaxLineLength) break;
    if (std::optional<ListeningSocket> socket = listeningSocket(line)) {
      sockets.push_back(std::move(*socket));
    }
  }
  return sockets;
}

}  // namespace tarnview::collectors
