/*
 * Cuts one line after another off the front of the text and turns those that pass the protocol and
 * foreign address checks into sockets through listeningSocketAt. The state column is counted as a
 * field but its content is not looked at.
 */
#include "collectors/network/netstat_output.h"

#include <optional>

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
  // The size is tested first, so an empty or short line is dropped before a field is indexed.
  if (fields.size() < 5 || fields[0] != "TCP" || !hasNoRemoteEnd(fields[2])) return std::nullopt;
  return listeningSocketAt(fields[1], fields[4]);
}

}  // namespace

std::vector<ListeningSocket> parseNetstatListening(std::string_view output) {
  std::vector<ListeningSocket> sockets;
  while (!output.empty()) {
    const std::size_t lf = output.find('\n');
    std::string_view line = output.substr(0, lf);
    // Without a last line feed lf is npos, and npos + 1 would wrap to 0 and leave the loop running
    // forever.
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
