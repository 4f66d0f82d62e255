#pragma once

// clang-format off
#include <winsock2.h>
#include <ws2tcpip.h>
#include <iphlpapi.h>  // needs the socket headers first
// clang-format on

#include <optional>
#include <vector>

#include "base/error.h"
#include "collectors/network/listening_socket.h"

namespace tarnview::collectors {

// A row of the system's table of listening sockets with their owners, its address written as
// netstat writes it ("0.0.0.0:135", "[::]:135", "[fe80::1%12]:139"); nullopt for port 0.
std::optional<ListeningSocket> listeningSocketOf(const MIB_TCPROW_OWNER_PID& row);
std::optional<ListeningSocket> listeningSocketOf(const MIB_TCP6ROW_OWNER_PID& row);

// The listening TCP sockets of both families, IPv4 first; an error only when neither table can
// be read.
base::Result<std::vector<ListeningSocket>> listeningSocketsFromTables();

}  // namespace tarnview::collectors
