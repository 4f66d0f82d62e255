#pragma once

#include <cstdint>
#include <vector>

#include "base/error.h"

namespace tarnview::platform {

// One unicast address that a network interface holds, with the state of its interface.
struct InterfaceAddress {
  std::vector<uint8_t> ip;  // 4 bytes for IPv4, 16 for IPv6, in network order
  bool interfaceUp = false;
  bool interfaceLoopback = false;
};

// The unicast addresses, with their prefix lengths, of every network interface.
base::Result<std::vector<InterfaceAddress>> interfaceAddresses();

}  // namespace tarnview::platform
