/*
 * Turns address text into 16 bytes and matches such bytes against networks. parseIP has ipFamily
 * reject malformed text first, so the conversion helpers check nothing and rely on valid input.
 * IPv4 is stored behind the ::ffff: prefix, which lets one bit loop in IPNetwork::contains serve
 * both families.
 */
#include "base/ip/ip_bytes.h"

#include <charconv>
#include <string>
#include <vector>

#include "base/ip/ip_address.h"

namespace tarnview::base {
namespace {

constexpr int kMappedPrefixBytes = 12;

IPBytes mappedIPv4(std::string_view text) {
  IPBytes ip{};
  ip[10] = ip[11] = 0xff;
  std::size_t at = 0;
  for (int i = 0; i < 4; ++i) {
    const std::size_t dot = text.find('.', at);
    const std::string_view field =
        text.substr(at, dot == std::string_view::npos ? text.size() - at : dot - at);
    unsigned value = 0;
    std::from_chars(field.data(), field.data() + field.size(), value);
    ip[kMappedPrefixBytes + i] = static_cast<std::uint8_t>(value);
    // After the last field dot is npos and at wraps to 0, but the loop ends there and does not use
    // it.
    at = dot + 1;
  }
  return ip;
}

// The 16-bit groups of one side of "::"; an IPv4 tail counts as two groups.
std::vector<std::uint16_t> groupsOf(std::string_view side) {
  std::vector<std::uint16_t> groups;
  while (!side.empty()) {
    const std::size_t colon = side.find(':');
    const std::string_view group = side.substr(0, colon);
    if (group.find('.') != std::string_view::npos) {
      const IPBytes tail = mappedIPv4(group);
      groups.push_back(static_cast<std::uint16_t>(tail[12] << 8 | tail[13]));
      groups.push_back(static_cast<std::uint16_t>(tail[14] << 8 | tail[15]));
    } else {
      unsigned value = 0;
      std::from_chars(group.data(), group.data() + group.size(), value, 16);
      groups.push_back(static_cast<std::uint16_t>(value));
    }
    side = colon == std::string_view::npos ? std::string_view() : side.substr(colon + 1);
  }
  return groups;
}

IPBytes validIPv6(std::string_view text) {
  // Without "::" this is npos, and substr then takes the whole text as the head.
  const std::size_t ellipsis = text.find("::");
  std::vector<std::uint16_t> head = groupsOf(text.substr(0, ellipsis));
  std::vector<std::uint16_t> tail;
  if (ellipsis != std::string_view::npos) tail = groupsOf(text.substr(ellipsis + 2));
  // Zeros fill what "::" stands for: fe80::1:2 has one head group and two tail groups, so the head
  // grows to six before the tail is appended.
  head.resize(8 - tail.size(), 0);
  head.insert(head.end(), tail.begin(), tail.end());
  IPBytes ip{};
  for (std::size_t i = 0; i < 8; ++i) {
    ip[2 * i] = static_cast<std::uint8_t>(head[i] >> 8);
    ip[2 * i + 1] = static_cast<std::uint8_t>(head[i] & 0xff);
  }
  return ip;
}

}  // namespace

std::optional<IPBytes> parseIP(std::string_view text) {
  Result<IPFamily> family = ipFamily(text);
  // ipFamily accepts a zone, but the 16 bytes have no place for one.
  if (!family || text.find('%') != std::string_view::npos) return std::nullopt;
  return *family == IPFamily::kV4 ? mappedIPv4(text) : validIPv6(text);
}

bool isIPv4Mapped(std::span<const std::uint8_t, 16> ip) {
  for (int i = 0; i < 10; ++i) {
    if (ip[i] != 0) return false;
  }
  return ip[10] == 0xff && ip[11] == 0xff;
}

bool isLoopback(const IPBytes& ip) {
  if (isIPv4Mapped(ip)) return ip[12] == 127;
  IPBytes one{};
  one[15] = 1;
  return ip == one;
}

std::optional<IPNetwork> IPNetwork::parse(std::string_view text) {
  const std::size_t slash = text.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  const std::optional<IPBytes> address = parseIP(text.substr(0, slash));
  const std::string_view bitsText = text.substr(slash + 1);
  int bits = -1;
  auto [end, ec] = std::from_chars(bitsText.data(), bitsText.data() + bitsText.size(), bits);
  const bool v4 = address && text.substr(0, slash).find(':') == std::string_view::npos;
  const int maxBits = v4 ? 32 : 128;
  // from_chars reads a minus sign and stops quietly at the first character it cannot use, hence
  // the tests of the sign and of end.
  if (!address || ec != std::errc() || end != bitsText.data() + bitsText.size() ||
      bitsText.empty() || bits < 0 || bits > maxBits ||
      (bitsText.size() > 1 && bitsText[0] == '0')) {
    return std::nullopt;
  }
  // An IPv4 /8 is stored as 104, so the 96 bits of the mapped prefix have to match as well.
  IPNetwork net{*address, v4 ? bits + 8 * kMappedPrefixBytes : bits};
  for (int i = 0; i < 128; ++i) {
    if (i >= net.prefixBits) net.network[i / 8] &= static_cast<std::uint8_t>(~(0x80 >> (i % 8)));
  }
  return net;
}

bool IPNetwork::contains(const IPBytes& ip) const {
  for (int i = 0; i < prefixBits; ++i) {
    const std::uint8_t bit = static_cast<std::uint8_t>(0x80 >> (i % 8));
    if ((ip[i / 8] & bit) != (network[i / 8] & bit)) return false;
  }
  return true;
}

}  // namespace tarnview::base
