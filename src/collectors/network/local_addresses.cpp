/*
 * Selects and writes the machine's own IP addresses, at most kMaxAddresses of them. localIPs reads
 * the interfaces, reportedAddresses filters, sorts and cuts the list, and ipText leaves the
 * formatting to base.
 */
#include "collectors/network/local_addresses.h"

#include <algorithm>
#include <array>

#include "base/ip/ip_bytes.h"
#include "base/ip/ip_text.h"

namespace tarnview::collectors {
namespace {

constexpr std::size_t kMaxAddresses = 8;
// An IPv4 address in four bytes, however it was held.
std::span<const uint8_t> unmapped(std::span<const uint8_t> ip) {
  // The size is tested first because first<16>() requires sixteen bytes to be there.
  return ip.size() == 16 && base::isIPv4Mapped(ip.first<16>()) ? ip.subspan(12) : ip;
}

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
  const bool linkLocal = ip[0] == 0xfe && (ip[1] & 0xc0) == 0x80;
  return !unspecified && !loopback && !multicast && !linkLocal;
}

bool isReported(std::span<const uint8_t> ip) {
  ip = unmapped(ip);
  if (ip.size() == 4) return isReportedIPv4(ip);
  return ip.size() == 16 && isReportedIPv6(ip);
}

}  // namespace

std::string ipText(std::span<const uint8_t> ip) {
  ip = unmapped(ip);
  if (ip.size() == 4) return base::ipv4Text(ip.first<4>());
  // Other sizes give an empty text; isReported rejects them, so none reaches the list.
  return ip.size() == 16 ? base::ipv6Text(ip.first<16>()) : "";
}

std::vector<std::string> reportedAddresses(const std::vector<platform::InterfaceAddress>& all) {
  std::vector<std::string> texts;
  for (const platform::InterfaceAddress& address : all) {
    if (!address.interfaceUp || address.interfaceLoopback) continue;
    if (isReported(address.ip)) texts.push_back(ipText(address.ip));
  }
  std::sort(texts.begin(), texts.end());
  // Cut after sorting, so the same addresses give the same list whatever order the interfaces come
  // in.
  if (texts.size() > kMaxAddresses) texts.resize(kMaxAddresses);
  return texts;
}

std::vector<std::string> localIPs() {
  auto addresses = platform::interfaceAddresses();
  // A failed read gives an empty list, which callers cannot tell from a machine with nothing to
  // report.
  return addresses ? reportedAddresses(*addresses) : std::vector<std::string>();
}

}  // namespace tarnview::collectors
