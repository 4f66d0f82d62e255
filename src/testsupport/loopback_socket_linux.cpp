/*
 * Implements the loopback TCP socket on POSIX calls, with the descriptor kept in handle_ and -1
 * meaning none. A listener comes from listen, and accept wraps each new connection in an object of
 * the same class, which then receives and sends. Accepting and receiving first poll for readiness,
 * which is how their timeouts work, while sending blocks until the bytes are taken or the
 * connection fails.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/linux/errno_error_linux.h"
#include "testsupport/loopback_socket.h"

namespace tarnview::testsupport {
namespace {

// A hang-up or socket error also makes poll return a positive count, so the caller goes on to its
// own call and learns of it there. After a signal the wait starts again with the full timeout.
bool waitReadable(int fd, std::chrono::milliseconds timeout) {
  pollfd entry{fd, POLLIN, 0};
  int ready;
  do {
    ready = ::poll(&entry, 1, static_cast<int>(timeout.count()));
  } while (ready < 0 && errno == EINTR);
  return ready > 0;
}

}  // namespace

base::Result<LoopbackSocket> LoopbackSocket::listen(bool ipv6, int port) {
  const int family = ipv6 ? AF_INET6 : AF_INET;
  // The object owns the descriptor from here on, so the error returns below close it.
  LoopbackSocket socket(::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (socket.handle_ < 0) return base::fail(platform::errnoError("socket", errno));
  const int fd = static_cast<int>(socket.handle_);
  const int on = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  // Large and aligned enough for either address family; length later tells bind which size
  // applies.
  sockaddr_storage address{};
  socklen_t length;
  if (ipv6) {
    ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on);
    auto* in6 = reinterpret_cast<sockaddr_in6*>(&address);
    in6->sin6_family = AF_INET6;
    in6->sin6_addr = in6addr_loopback;
    in6->sin6_port = htons(static_cast<uint16_t>(port));
    length = sizeof *in6;
  } else {
    auto* in4 = reinterpret_cast<sockaddr_in*>(&address);
    in4->sin_family = AF_INET;
    in4->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose, and localPort then finds the choice. Others go in network
    // byte order: 8080, or 0x1F90, is stored as the bytes 1F 90.
    in4->sin_port = htons(static_cast<uint16_t>(port));
    length = sizeof *in4;
  }
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0) {
    return base::fail(platform::errnoError("bind loopback port " + std::to_string(port), errno));
  }
  if (::listen(fd, 64) != 0) return base::fail(platform::errnoError("listen", errno));
  return socket;
}

// The source is left with -1, so that only one object closes the descriptor.
LoopbackSocket::LoopbackSocket(LoopbackSocket&& other) noexcept
    : handle_(std::exchange(other.handle_, -1)) {}

LoopbackSocket& LoopbackSocket::operator=(LoopbackSocket&& other) noexcept {
  if (this != &other) {
    // The descriptor held so far is released before the new one is taken; the self-assignment
    // check keeps this from closing the one being kept.
    close();
    handle_ = std::exchange(other.handle_, -1);
  }
  return *this;
}

LoopbackSocket::~LoopbackSocket() { close(); }

void LoopbackSocket::close() {
  if (handle_ >= 0) ::close(static_cast<int>(handle_));
  handle_ = -1;
}

// Asks the system for the bound address, so it also works for a port the system picked; 0 means
// the query failed.
int LoopbackSocket::localPort() const {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  if (::getsockname(static_cast<int>(handle_), reinterpret_cast<sockaddr*>(&address), &length) !=
      0) {
    return 0;
  }
  const uint16_t port = address.ss_family == AF_INET6
                            ? reinterpret_cast<sockaddr_in6*>(&address)->sin6_port
                            : reinterpret_cast<sockaddr_in*>(&address)->sin_port;
  return ntohs(port);
}

std::optional<LoopbackSocket> LoopbackSocket::accept(std::chrono::milliseconds timeout) {
  if (!waitReadable(static_cast<int>(handle_), timeout)) return std::nullopt;
  // SOCK_CLOEXEC applies from creation, leaving no moment when a process started by another thread
  // could inherit the connection.
  const int fd = ::accept4(static_cast<int>(handle_), nullptr, nullptr, SOCK_CLOEXEC);
  if (fd < 0) return std::nullopt;
  return LoopbackSocket(fd);
}

std::optional<std::string> LoopbackSocket::receive(std::chrono::milliseconds timeout) {
  if (!waitReadable(static_cast<int>(handle_), timeout)) return std::string();
  char buffer[4096];
  const ssize_t n = ::recv(static_cast<int>(handle_), buffer, sizeof buffer, 0);
  // Zero bytes is the peer's orderly end of stream, unlike the empty string above, which means
  // nothing has come yet.
  if (n <= 0) return std::nullopt;
  return std::string(buffer, static_cast<std::size_t>(n));
}

bool LoopbackSocket::sendAll(std::string_view bytes) {
  while (!bytes.empty()) {
    // No SIGPIPE when the client has already gone.
    const ssize_t n = ::send(static_cast<int>(handle_), bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    // send may take only part: if 4096 of 10000 bytes go, the next round offers the remaining
    // 5904.
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace tarnview::testsupport
