#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace tarnview::base {

// An IP address in its 16-byte form; IPv4 addresses are mapped into IPv6 (::ffff:a.b.c.d) so
// that both families compare alike.
using IPBytes = std::array<std::uint8_t, 16>;

// The address written strictly as ipFamily reads it, without a zone; nullopt otherwise.
std::optional<IPBytes> parseIP(std::string_view text);

bool isIPv4Mapped(std::span<const std::uint8_t, 16> ip);
// 127.0.0.0/8 or ::1.
bool isLoopback(const IPBytes& ip);

// "10.0.0.0/8" or "fd00::/8": the network and its prefix length, counted on the 16-byte form.
struct IPNetwork {
  IPBytes network{};
  int prefixBits = 0;

  static std::optional<IPNetwork> parse(std::string_view text);
  bool contains(const IPBytes& ip) const;
};

}  // namespace tarnview::base
