#pragma once

#include <string_view>
#include <vector>

#include "collectors/network/listening_socket.h"

namespace tarnview::collectors {

// The TCP sockets in state LISTENING in the output of "netstat -ano -p TCP" or "-p TCPv6", in
// the order listed. Other lines (headers, other states, UDP, addresses without a port of 1 or
// more) are skipped; a line longer than 64 KiB ends the reading.
std::vector<ListeningSocket> parseNetstatListening(std::string_view output);

}  // namespace tarnview::collectors
