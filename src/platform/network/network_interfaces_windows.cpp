// clang-format off
#include <winsock2.h>
#include <ws2tcpip.h>
#include <iphlpapi.h>  // declares the adapter records only after winsock2.h
// clang-format on

#include "platform/network/network_interfaces.h"
#include "platform/windows/win32_error_windows.h"

namespace tarnview::platform {
namespace {

// Leaves out record lists that interfaceAddresses does not walk; no flag here skips the unicast
// addresses it needs.
constexpr ULONG kFlags = GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST |
                         GAA_FLAG_SKIP_DNS_SERVER | GAA_FLAG_SKIP_FRIENDLY_NAME;

// The adapter list, in a buffer grown until it fits (adapters can appear between calls).
base::Result<std::vector<unsigned char>> adapterTable() {
  // GetAdaptersAddresses takes size as the buffer's capacity and, on overflow, stores the needed
  // size in it, so the next attempt allocates that much.
  ULONG size = 16 * 1024;
  for (int attempt = 0; attempt < 4; ++attempt) {
    std::vector<unsigned char> buffer(size);
    const ULONG status = GetAdaptersAddresses(
        AF_UNSPEC, kFlags, nullptr, reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()), &size);
    if (status == ERROR_SUCCESS) return buffer;
    // No addresses to list is a success: an empty buffer stands for it, and interfaceAddresses
    // must test for that before reading a first record.
    if (status == ERROR_NO_DATA) return std::vector<unsigned char>();
    if (status != ERROR_BUFFER_OVERFLOW)
      return base::fail(win32Error("GetAdaptersAddresses", status));
  }
  return base::fail(win32Error("GetAdaptersAddresses", ERROR_BUFFER_OVERFLOW));
}

// The address in network byte order, 4 bytes for AF_INET and otherwise 16. The caller must pass
// only the two IP families, since anything but AF_INET is read as SOCKADDR_IN6.
std::vector<uint8_t> addressBytes(const SOCKADDR* address) {
  if (address->sa_family == AF_INET) {
    const auto* bytes =
        reinterpret_cast<const uint8_t*>(&reinterpret_cast<const SOCKADDR_IN*>(address)->sin_addr);
    return {bytes, bytes + 4};
  }
  const auto* bytes =
      reinterpret_cast<const uint8_t*>(&reinterpret_cast<const SOCKADDR_IN6*>(address)->sin6_addr);
  return {bytes, bytes + 16};
}

}  // namespace

base::Result<std::vector<InterfaceAddress>> interfaceAddresses() {
  auto table = adapterTable();
  if (!table) return base::fail(table.error());
  std::vector<InterfaceAddress> addresses;
  if (table->empty()) return addresses;
  // The records are linked by pointers into the table's buffer, so table must stay alive and
  // unchanged during the walk.
  for (auto* adapter = reinterpret_cast<const IP_ADAPTER_ADDRESSES*>(table->data());
       adapter != nullptr; adapter = adapter->Next) {
    const bool up = adapter->OperStatus == IfOperStatusUp;
    const bool loopback = adapter->IfType == IF_TYPE_SOFTWARE_LOOPBACK;
    for (auto* unicast = adapter->FirstUnicastAddress; unicast != nullptr;
         unicast = unicast->Next) {
      const SOCKADDR* address = unicast->Address.lpSockaddr;
      if (address == nullptr || (address->sa_family != AF_INET && address->sa_family != AF_INET6)) {
        continue;
      }
      // An adapter with two IP addresses gives two entries with the same flags; one with none
      // gives no entry.
      addresses.push_back(InterfaceAddress{addressBytes(address), up, loopback});
    }
  }
  return addresses;
}

}  // namespace tarnview::platform
