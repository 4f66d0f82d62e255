#pragma once

#include <vector>

#include "collectors/network/listener.h"

namespace tarnview::collectors {

// The listening TCP sockets of the machine, IPv4 and IPv6, with their owning processes, sorted
// by port. What cannot be read is missing; nothing is reported.
std::vector<Listener> CollectListeners();

}  // namespace tarnview::collectors
