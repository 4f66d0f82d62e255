/*
 * Implements the loopback TCP socket on Winsock, with the SOCKET stored in handle_ as a signed
 * integer. Winsock is started by listen, the only way to a first socket, so connections made by
 * accept find it running. Accepting and receiving poll for readiness to honour their timeouts,
 * while sending blocks until the bytes are taken or the connection fails.
 */
#include <winsock2.h>
#include <ws2tcpip.h>

#include <mutex>
#include <utility>

#include "platform/windows/win32_error_windows.h"
#include "testsupport/loopback_socket.h"

namespace tarnview::testsupport {
namespace {

// INVALID_SOCKET has all bits set, so this is -1, the same value as the default of handle_ in the
// class.
constexpr std::intptr_t kNoSocket = static_cast<std::intptr_t>(INVALID_SOCKET);

void startWinsockOnce() {
  static std::once_flag once;
  // Concurrent first callers wait here until the startup has run, so none can create a socket too
  // early.
  std::call_once(once, [] {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
  });
}

SOCKET native(std::intptr_t handle) { return static_cast<SOCKET>(handle); }

// WSAPoll gives 0 on a timeout and a negative value on failure; both count as not readable. A
// hang-up gives a positive count, so the following recv reports it.
bool waitReadable(SOCKET socket, std::chrono::milliseconds timeout) {
  WSAPOLLFD entry{socket, POLLRDNORM, 0};
  return WSAPoll(&entry, 1, static_cast<INT>(timeout.count())) > 0;
}

}  // namespace

base::Result<LoopbackSocket> LoopbackSocket::listen(bool ipv6, int port) {
  startWinsockOnce();
  const int family = ipv6 ? AF_INET6 : AF_INET;
  LoopbackSocket socket(static_cast<std::intptr_t>(::socket(family, SOCK_STREAM, IPPROTO_TCP)));
  if (socket.handle_ == kNoSocket) {
    // Winsock keeps its error for WSAGetLastError; it is read here, before the returning function
    // closes the socket.
    return base::fail(platform::win32Error("socket", WSAGetLastError()));
  }
  const SOCKET s = native(socket.handle_);
  // Holds either address family; the length set in the branch tells bind how much of it is used.
  sockaddr_storage address{};
  int length;
  if (ipv6) {
    const DWORD on = 1;
    ::setsockopt(s, IPPROTO_IPV6, IPV6_V6ONLY, reinterpret_cast<const char*>(&on), sizeof on);
    auto* in6 = reinterpret_cast<sockaddr_in6*>(&address);
    in6->sin6_family = AF_INET6;
    in6->sin6_addr = in6addr_loopback;
    in6->sin6_port = htons(static_cast<u_short>(port));
    length = sizeof *in6;
  } else {
    auto* in4 = reinterpret_cast<sockaddr_in*>(&address);
    in4->sin_family = AF_INET;
    in4->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 asks the system for a free port, which localPort can report afterwards.
    in4->sin_port = htons(static_cast<u_short>(port));
    length = sizeof *in4;
  }
  if (::bind(s, reinterpret_cast<sockaddr*>(&address), length) != 0) {
    return base::fail(
        platform::win32Error("bind loopback port " + std::to_string(port), WSAGetLastError()));
  }
  if (::listen(s, 64) != 0) return base::fail(platform::win32Error("listen", WSAGetLastError()));
  return socket;
}

// Leaves kNoSocket behind, so that the source's destructor closes nothing.
LoopbackSocket::LoopbackSocket(LoopbackSocket&& other) noexcept
    : handle_(std::exchange(other.handle_, kNoSocket)) {}

LoopbackSocket& LoopbackSocket::operator=(LoopbackSocket&& other) noexcept {
  if (this != &other) {
    // Gives up the current socket first, or it would stay open with no owner; assigning an object
    // to itself skips this.
    close();
    handle_ = std::exchange(other.handle_, kNoSocket);
  }
  return *this;
}

LoopbackSocket::~LoopbackSocket() { close(); }

void LoopbackSocket::close() {
  if (handle_ != kNoSocket) ::closesocket(native(handle_));
  // Marking the handle empty makes a repeated close harmless.
  handle_ = kNoSocket;
}

int LoopbackSocket::localPort() const {
  sockaddr_storage address{};
  int length = sizeof address;
  // The size must start as the buffer's capacity; the call replaces it with the address's actual
  // size.
  if (::getsockname(native(handle_), reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    return 0;
  }
  const u_short port = address.ss_family == AF_INET6
                           ? reinterpret_cast<sockaddr_in6*>(&address)->sin6_port
                           : reinterpret_cast<sockaddr_in*>(&address)->sin_port;
  return ntohs(port);
}

std::optional<LoopbackSocket> LoopbackSocket::accept(std::chrono::milliseconds timeout) {
  // Without this wait, accept on the blocking listener could hold the caller past its timeout.
  if (!waitReadable(native(handle_), timeout)) return std::nullopt;
  const SOCKET s = ::accept(native(handle_), nullptr, nullptr);
  if (s == INVALID_SOCKET) return std::nullopt;
  return LoopbackSocket(static_cast<std::intptr_t>(s));
}

std::optional<std::string> LoopbackSocket::receive(std::chrono::milliseconds timeout) {
  if (!waitReadable(native(handle_), timeout)) return std::string();
  char buffer[4096];
  const int n = ::recv(native(handle_), buffer, sizeof buffer, 0);
  // Zero is the peer's orderly close and a negative value an error; both end the stream for the
  // caller.
  if (n <= 0) return std::nullopt;
  return std::string(buffer, static_cast<std::size_t>(n));
}

bool LoopbackSocket::sendAll(std::string_view bytes) {
  while (!bytes.empty()) {
    const int n = ::send(native(handle_), bytes.data(), static_cast<int>(bytes.size()), 0);
    if (n <= 0) return false;
    // Drops what was accepted, so that a partial send continues at the first unsent byte.
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace tarnview::testsupport
