#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace tarnview::base {

// Dotted decimal: "192.168.1.10".
std::string ipv4Text(std::span<const std::uint8_t, 4> ip);

// The recommended form (RFC 5952): lower-case hexadecimal groups, the first of the longest
// runs of two or more zero groups shortened to "::", and an IPv4-mapped address written as
// "::ffff:" and its dotted IPv4 part.
std::string ipv6Text(std::span<const std::uint8_t, 16> ip);

}  // namespace tarnview::base
