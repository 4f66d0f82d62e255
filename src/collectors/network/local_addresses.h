#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/network/network_interfaces.h"

namespace tarnview::collectors {

// The machine's addresses as reports show them: at most 8, sorted; empty when the interfaces
// cannot be listed.
std::vector<std::string> localIPs();

// Of the addresses of interfaces that are up and not loopback: every IPv4 address and every
// IPv6 global unicast address (unique-local included), except loopback and link-local ones;
// as text, sorted by bytes, the first 8. Duplicates stay.
std::vector<std::string> reportedAddresses(const std::vector<platform::InterfaceAddress>& all);

// An address of 4 or 16 bytes as text: IPv4 dotted decimal; IPv6 in the RFC 5952 form
// (lower-case hexadecimal, the longest run of two or more zero groups, the first of equal
// runs, shortened to "::"). An IPv4-mapped IPv6 address is written as its IPv4 address. Other
// lengths give an empty text.
std::string ipText(std::span<const uint8_t> ip);

}  // namespace tarnview::collectors
