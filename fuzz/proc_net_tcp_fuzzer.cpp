// /proc/net/tcp and /proc/net/tcp6.
#include "collectors/network/proc_net_tcp.h"
#include "fuzz_expect.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tarnview;
  for (const collectors::KernelListener& listener :
       collectors::parseProcNetTcp(fuzz::textOf(data, size))) {
    // Zero passes here: the check is for the range that four hexadecimal digits can express, 0000
    // to FFFF.
    fuzz::expect(listener.port >= 0 && listener.port <= 65535, "a port fits in 16 bits");
  }
  return 0;
}
