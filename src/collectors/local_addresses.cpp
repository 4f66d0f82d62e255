/*
 * Turns the machine's interface addresses into a short, sorted list of texts. localIPs fetches the
 * addresses, reportedAddresses drops those on interfaces that are down or loopback and those
 * isReported rejects, and ipText writes the rest. Filter and writer both reduce an IPv4-mapped
 * IPv6 address to its four bytes first, so an address is judged and written alike in either form.
 */
#include "collectors/local_addresses.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <utility>

namespace tarnview::collectors {
namespace {

constexpr std::size_t kMaxAddresses = 8;
constexpr std::array<uint8_t, 12> kMappedPrefix = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};

bool isMappedIPv4(std::span<const uint8_t> ip) {
  // The size test comes first because std::equal reads twelve bytes of ip without knowing its
  // length.
  return ip.size() == 16 && std::equal(kMappedPrefix.begin(), kMappedPrefix.end(), ip.begin());
}

// An IPv4 address in four bytes, however it was held.
std::span<const uint8_t> unmapped(std::span<const uint8_t> ip) {
  return isMappedIPv4(ip) ? ip.subspan(12) : ip;
}

// Indexes the bytes unchecked; isReported calls it only with exactly four.
bool isReportedIPv4(std::span<const uint8_t> ip) {
  const bool loopback = ip[0] == 127;
  const bool linkLocal = ip[0] == 169 && ip[1] == 254;
  return !loopback && !linkLocal;
}

bool isReportedIPv6(std::span<const uint8_t> ip) {
  const bool unspecified = std::all_of(ip.begin(), ip.end(), [](uint8_t b) { return b == 0; });
  const bool loopback =
      std::all_of(ip.begin(), ip.end() - 1, [](uint8_t b) { return b == 0; }) && ip[15] == 1;
  const bool multicast = ip[0] == 0xff;
  // The mask keeps the top two bits of the second byte, so fe80 to febf match and fec0 does not.
  const bool linkLocal = ip[0] == 0xfe && (ip[1] & 0xc0) == 0x80;
  return !unspecified && !loopback && !multicast && !linkLocal;
}

bool isReported(std::span<const uint8_t> ip) {
  ip = unmapped(ip);
  if (ip.size() == 4) return isReportedIPv4(ip);
  return ip.size() == 16 && isReportedIPv6(ip);
}

std::string ipv4Text(std::span<const uint8_t> ip) {
  return std::to_string(ip[0]) + "." + std::to_string(ip[1]) + "." + std::to_string(ip[2]) + "." +
         std::to_string(ip[3]);
}

// The first longest run of at least two zero groups, as [start, end); empty when none.
std::pair<int, int> longestZeroRun(const std::array<uint16_t, 8>& groups) {
  std::pair<int, int> best{0, 0};
  for (int start = 0; start < 8;) {
    int end = start;
    while (end < 8 && groups[end] == 0) ++end;
    // Strictly longer, so the earlier of two equal runs stays: 1:0:0:2:0:0:3:4 gives {1, 3}.
    if (end - start >= 2 && end - start > best.second - best.first) best = {start, end};
    start = end == start ? start + 1 : end;
  }
  return best;
}

std::string ipv6Text(std::span<const uint8_t> ip) {
  std::array<uint16_t, 8> groups{};
  for (int i = 0; i < 8; ++i) groups[i] = static_cast<uint16_t>(ip[2 * i] << 8 | ip[2 * i + 1]);
  const auto [zeroStart, zeroEnd] = longestZeroRun(groups);
  std::string text;
  for (int i = 0; i < 8; ++i) {
    if (i == zeroStart && zeroEnd > zeroStart) {
      text += "::";
      // The loop's own ++i then lands on zeroEnd, the first group after the run.
      i = zeroEnd - 1;
      continue;
    }
    // After "::" no further colon is due, so fe80, six zero groups and 1 give "fe80::1".
    if (!text.empty() && text.back() != ':') text += ':';
    char hex[5];
    std::snprintf(hex, sizeof hex, "%x", groups[i]);
    text += hex;
  }
  return text;
}

}  // namespace

std::string ipText(std::span<const uint8_t> ip) {
  ip = unmapped(ip);
  if (ip.size() == 4) return ipv4Text(ip);
  return ip.size() == 16 ? ipv6Text(ip) : "";
}

std::vector<std::string> reportedAddresses(const std::vector<platform::InterfaceAddress>& all) {
  std::vector<std::string> texts;
  for (const platform::InterfaceAddress& address : all) {
    if (!address.interfaceUp || address.interfaceLoopback) continue;
    if (isReported(address.ip)) texts.push_back(ipText(address.ip));
  }
  std::sort(texts.begin(), texts.end());
  if (texts.size() > kMaxAddresses) texts.resize(kMaxAddresses);
  return texts;
}

std::vector<std::string> localIPs() {
  auto addresses = platform::interfaceAddresses();
  return addresses ? reportedAddresses(*addresses) : std::vector<std::string>();
}

}  // namespace tarnview::collectors
