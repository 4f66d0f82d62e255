#pragma once

#include <string_view>
#include <vector>

#include "collectors/network/listening_socket.h"

namespace tarnview::collectors {

// The listening TCP sockets in the output of "netstat -ano -p TCP" or "-p TCPv6", in the order
// listed: the TCP lines whose foreign address is 0.0.0.0:0 or [::]:0, whatever the state column
// says in the system's language. Other lines (headers, connections, UDP, addresses without a
// port of 1 or more) are skipped; a line longer than 64 KiB ends the reading.
std::vector<ListeningSocket> parseNetstatListening(std::string_view output);

}  // namespace tarnview::collectors
