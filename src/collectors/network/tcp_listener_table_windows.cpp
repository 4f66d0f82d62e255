/*
 * Reads the system's IPv4 and IPv6 tables of listening TCP sockets and makes a ListeningSocket of
 * each usable row. A row is first written as text by ntdll's formatting functions and then goes
 * through listeningSocketAt, the same way a netstat line does, so both sources give equal results.
 * Either table may fail without losing the sockets of the other.
 */
#include "collectors/network/tcp_listener_table_windows.h"

#include <string>

#include "platform/windows/ntdll_windows.h"
#include "platform/windows/utf16_windows.h"
#include "platform/windows/win32_error_windows.h"

namespace tarnview::collectors {
namespace {

using Ipv4ToStringFunction = LONG(NTAPI*)(const IN_ADDR*, USHORT, PWSTR, PULONG);
using Ipv6ToStringFunction = LONG(NTAPI*)(const IN6_ADDR*, ULONG, USHORT, PWSTR, PULONG);

// Room for the longest IPv6 address with a scope and a port.
constexpr ULONG kAddressTextLength = 96;
// A table that grows between the size question and the read is asked for again.
constexpr int kTableAttempts = 4;

std::optional<ListeningSocket> socketAt(const std::wstring& local, DWORD owner) {
  return listeningSocketAt(platform::toUtf8(local), std::to_string(owner));
}

// The system's own address formatting is netstat's.
std::wstring textOf(const IN_ADDR& address, USHORT networkPort) {
  // Looked up once, on the first call, and kept. If it is null, the text stays empty.
  static const auto format =
      platform::ntdllFunction<Ipv4ToStringFunction>("RtlIpv4AddressToStringExW");
  std::wstring text(kAddressTextLength, L'\0');
  ULONG length = kAddressTextLength;
  if (format == nullptr || format(&address, networkPort, text.data(), &length) != 0) return L"";
  text.resize(length > 0 ? length - 1 : 0);
  return text;
}

std::wstring textOf(const IN6_ADDR& address, ULONG scope, USHORT networkPort) {
  static const auto format =
      platform::ntdllFunction<Ipv6ToStringFunction>("RtlIpv6AddressToStringExW");
  std::wstring text(kAddressTextLength, L'\0');
  ULONG length = kAddressTextLength;
  if (format == nullptr || format(&address, scope, networkPort, text.data(), &length) != 0) {
    return L"";
  }
  text.resize(length > 0 ? length - 1 : 0);
  return text;
}

// The family must match Table, because the buffer's bytes are read as that type. The name serves
// only the error text.
template <class Table>
base::Result<std::vector<ListeningSocket>> socketsOfFamily(ULONG family, const char* name) {
  // Elements of 64 bits keep the buffer aligned for the table laid over it.
  std::vector<std::uint64_t> buffer;
  DWORD size = 0;
  // This starting value lets the loop run the first time.
  DWORD result = ERROR_INSUFFICIENT_BUFFER;
  for (int attempt = 0; attempt < kTableAttempts && result == ERROR_INSUFFICIENT_BUFFER;
       ++attempt) {
    // The first pass offers 8 bytes, and the call stores the size it needs. If that is 1000, the
    // next pass takes 126 elements, 1008 bytes. When the last attempt is still too small, the loop
    // ends and the result is returned as an error.
    buffer.resize(size / sizeof(std::uint64_t) + 1);
    size = static_cast<DWORD>(buffer.size() * sizeof(std::uint64_t));
    result =
        GetExtendedTcpTable(buffer.data(), &size, FALSE, family, TCP_TABLE_OWNER_PID_LISTENER, 0);
  }
  if (result != NO_ERROR) {
    return base::fail(platform::win32Error(std::string(name) + " listening sockets", result));
  }
  const auto* table = reinterpret_cast<const Table*>(buffer.data());
  std::vector<ListeningSocket> sockets;
  for (DWORD i = 0; i < table->dwNumEntries; ++i) {
    if (auto socket = listeningSocketOf(table->table[i])) sockets.push_back(std::move(*socket));
  }
  return sockets;
}

}  // namespace

std::optional<ListeningSocket> listeningSocketOf(const MIB_TCPROW_OWNER_PID& row) {
  IN_ADDR address{};
  address.S_un.S_addr = row.dwLocalAddr;
  // The port sits in the low 16 bits in network byte order, which is how the formatting function
  // takes it.
  return socketAt(textOf(address, static_cast<USHORT>(row.dwLocalPort)), row.dwOwningPid);
}

std::optional<ListeningSocket> listeningSocketOf(const MIB_TCP6ROW_OWNER_PID& row) {
  IN6_ADDR address{};
  static_assert(sizeof(address.u.Byte) == sizeof(row.ucLocalAddr));
  std::copy(std::begin(row.ucLocalAddr), std::end(row.ucLocalAddr), address.u.Byte);
  // Only a link-local address has a zone in netstat's listing; Wine gives ::1 a scope as well.
  const bool linkLocal = address.u.Byte[0] == 0xfe && (address.u.Byte[1] & 0xc0) == 0x80;
  // A scope of 0 leaves the zone out of the text.
  return socketAt(
      textOf(address, linkLocal ? row.dwLocalScopeId : 0, static_cast<USHORT>(row.dwLocalPort)),
      row.dwOwningPid);
}

base::Result<std::vector<ListeningSocket>> listeningSocketsFromTables() {
  auto v4 = socketsOfFamily<MIB_TCPTABLE_OWNER_PID>(AF_INET, "IPv4");
  auto v6 = socketsOfFamily<MIB_TCP6TABLE_OWNER_PID>(AF_INET6, "IPv6");
  // With both tables unreadable the error carries both messages.
  if (!v4 && !v6) return base::fail(base::Error::wrap(v4.error().text(), v6.error()));
  std::vector<ListeningSocket> sockets = v4 ? std::move(*v4) : std::vector<ListeningSocket>();
  if (v6) sockets.insert(sockets.end(), v6->begin(), v6->end());
  return sockets;
}

}  // namespace tarnview::collectors
