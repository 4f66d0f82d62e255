#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarnview::collectors {

// A listening socket from the kernel's TCP table.
struct KernelListener {
  std::string address;  // as netstat writes it: 0.0.0.0, 127.0.0.1, [::], [::1], [::ffff:10.0.0.1]
  std::int64_t port = 0;
  std::uint64_t inode = 0;
};

// The sockets in state LISTEN in the text of /proc/net/tcp or /proc/net/tcp6, in the order
// listed. Addresses are read in this machine's byte order, as the kernel writes them.
std::vector<KernelListener> parseProcNetTcp(std::string_view text);

}  // namespace tarnview::collectors
