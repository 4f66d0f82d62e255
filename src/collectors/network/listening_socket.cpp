/*
 * Reads a socket from the text of a listing, and turns collected sockets into the final listeners:
 * duplicates dropped, names added, sorted by port.
 */
#include "collectors/network/listening_socket.h"

#include <algorithm>
#include <unordered_set>

#include "base/text/decimal.h"

namespace tarnview::collectors {

std::optional<ListeningSocket> listeningSocketAt(std::string_view local, std::string_view owner) {
  // The last colon, because an IPv6 address has its own: "[::1]:8080" splits into "[::1]" and
  // 8080.
  const std::size_t colon = local.rfind(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const std::optional<std::int64_t> port = base::parseDecimal(local.substr(colon + 1));
  if (!port || *port < 1 || *port > 65535) return std::nullopt;
  return ListeningSocket{std::string(owner), std::string(local),
                         std::string(local.substr(0, colon)), *port,
                         base::parseDecimal(owner).value_or(0)};
}

std::vector<Listener> assembleListeners(const std::vector<ListeningSocket>& sockets,
                                        const ProcessNames& names) {
  std::vector<Listener> listeners;
  std::unordered_set<std::string> seen;
  for (const ListeningSocket& socket : sockets) {
    // The key uses the owner's text, not its number, so owners "-" and "0" stay apart although
    // both have pid 0.
    if (!seen.insert(socket.owner + ":" + socket.local).second) continue;
    const auto name = names.find(socket.pid);
    listeners.push_back(Listener{socket.port, socket.pid,
                                 name == names.end() ? std::string() : name->second,
                                 socket.address});
  }
  // Stable, so sockets on the same port keep the order in which they were listed.
  std::stable_sort(listeners.begin(), listeners.end(),
                   [](const Listener& a, const Listener& b) { return a.Port < b.Port; });
  return listeners;
}

}  // namespace tarnview::collectors
