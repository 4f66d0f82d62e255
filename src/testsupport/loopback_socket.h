#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"

namespace tarnview::testsupport {

// A TCP socket on a loopback address for test servers, closed with the object. Built into
// the test binary only.
class LoopbackSocket {
 public:
  // Listens on 127.0.0.1, or on ::1 alone, on the given port or one the system picks.
  // Nothing is accepted until accept is called, so connections wait in the backlog.
  static base::Result<LoopbackSocket> listen(bool ipv6, int port = 0);

  LoopbackSocket(LoopbackSocket&& other) noexcept;
  LoopbackSocket& operator=(LoopbackSocket&& other) noexcept;
  LoopbackSocket(const LoopbackSocket&) = delete;
  LoopbackSocket& operator=(const LoopbackSocket&) = delete;
  ~LoopbackSocket();

  int localPort() const;
  // The next connection, or nullopt when none arrives within the timeout.
  std::optional<LoopbackSocket> accept(std::chrono::milliseconds timeout);
  // Some bytes that arrived within the timeout, empty when nothing came; nullopt at the end
  // of the stream or on an error.
  std::optional<std::string> receive(std::chrono::milliseconds timeout);
  // False when the peer has gone.
  bool sendAll(std::string_view bytes);

 private:
  explicit LoopbackSocket(std::intptr_t handle) : handle_(handle) {}
  void close();

  std::intptr_t handle_ = -1;  // a file descriptor or a SOCKET
};

}  // namespace tarnview::testsupport
