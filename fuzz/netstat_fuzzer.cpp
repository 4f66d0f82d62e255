// The output of "netstat -ano -p TCP" and "-p TCPv6", in any language.
#include "collectors/network/netstat_output.h"
#include "fuzz_expect.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tarnview;
  for (const collectors::ListeningSocket& socket :
       collectors::parseNetstatListening(fuzz::textOf(data, size))) {
    fuzz::expect(socket.port >= 1 && socket.port <= 65535, "a listening port lies in 1..65535");
    fuzz::expect(socket.local.starts_with(socket.address), "the address is the local one's start");
  }
  return 0;
}
