#include "collectors/network/listening_socket.h"

#include <algorithm>
#include <unordered_set>

namespace tarnview::collectors {

std::vector<Listener> assembleListeners(const std::vector<ListeningSocket>& sockets,
                                        const ProcessNames& names) {
  std::vector<Listener> listeners;
  std::unordered_set<std::string> seen;
  for (const ListeningSocket& socket : sockets) {
    if (!seen.insert(socket.owner + ":" + socket.local).second) continue;
    const auto name = names.find(socket.pid);
    listeners.push_back(Listener{socket.port, socket.pid,
                                 name == names.end() ? std::string() : name->second,
                                 socket.address});
  }
  std::stable_sort(listeners.begin(), listeners.end(),
                   [](const Listener& a, const Listener& b) { return a.Port < b.Port; });
  return listeners;
}

}  // namespace tarnview::collectors
