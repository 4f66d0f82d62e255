#pragma once

#include <cstdint>
#include <string>

namespace tarnview::collectors {

// One listening TCP socket.
struct Listener {
  int64_t Port = 0;
  int64_t PID = 0;
  std::string Proc;  // short name of the owning process; may be empty
  std::string Addr;  // local address as netstat writes it: 0.0.0.0, [::1], ...
};

}  // namespace tarnview::collectors
