/*
 * Walks the list from getifaddrs once and copies each IPv4 or IPv6 entry that passes the filters,
 * so the result keeps no pointer into that list.
 */
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <cerrno>
#include <memory>

#include "platform/linux/errno_error_linux.h"
#include "platform/network/network_interfaces.h"

namespace tarnview::platform {
namespace {

std::vector<uint8_t> addressBytes(const sockaddr* address) {
  if (address->sa_family == AF_INET) {
    const auto* v4 = reinterpret_cast<const sockaddr_in*>(address);
    const auto* bytes = reinterpret_cast<const uint8_t*>(&v4->sin_addr);
    return {bytes, bytes + 4};
  }
  const auto* v6 = reinterpret_cast<const sockaddr_in6*>(address);
  return {v6->sin6_addr.s6_addr, v6->sin6_addr.s6_addr + 16};
}

}  // namespace

base::Result<std::vector<InterfaceAddress>> interfaceAddresses() {
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return base::fail(errnoError("getifaddrs", errno));
  // Frees the list on every later return; the loop's entries point into it.
  const std::unique_ptr<ifaddrs, decltype(&::freeifaddrs)> owned(list, &::freeifaddrs);

  std::vector<InterfaceAddress> addresses;
  for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
    const sockaddr* address = entry->ifa_addr;
    // Without a netmask there is no prefix length: not an address assigned to the interface.
    if (address == nullptr || entry->ifa_netmask == nullptr) continue;
    if (address->sa_family != AF_INET && address->sa_family != AF_INET6) continue;
    // An interface with several addresses gives one element for each, repeating its flags.
    addresses.push_back(InterfaceAddress{addressBytes(address), (entry->ifa_flags & IFF_UP) != 0,
                                         (entry->ifa_flags & IFF_LOOPBACK) != 0});
  }
  return addresses;
}

}  // namespace tarnview::platform
