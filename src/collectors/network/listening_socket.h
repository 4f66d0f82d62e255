#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "collectors/network/listener.h"

namespace tarnview::collectors {

// Process short names by process id.
using ProcessNames = std::unordered_map<std::int64_t, std::string>;

// One listening socket as a system listing shows it, before de-duplication and naming.
struct ListeningSocket {
  std::string owner;    // the owning process id as written in the listing
  std::string local;    // the local address with its port: "0.0.0.0:135", "[::1]:8080"
  std::string address;  // local without its port
  std::int64_t port = 0;
  std::int64_t pid = 0;  // owner as a number; 0 when it is not one
};

// The socket at a local address with its port ("0.0.0.0:135", "[::1]:8080") owned by the
// process whose id is written as owner; nullopt when the address has no colon or its port is not
// a number from 1 to 65535.
std::optional<ListeningSocket> listeningSocketAt(std::string_view local, std::string_view owner);

// One listener per owner and local address (the first one listed), named from names, sorted by
// port.
std::vector<Listener> assembleListeners(const std::vector<ListeningSocket>& sockets,
                                        const ProcessNames& names);

}  // namespace tarnview::collectors
