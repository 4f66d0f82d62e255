/*
 * Runs parseProcNetTcp over captured IPv4 and IPv6 tables and over broken single lines. The
 * expected values are address, port and inode, in the order of the struct's fields. The address
 * bytes depend on the machine's byte order, hence the compile-time check before the tests.
 */
#include "collectors/network/proc_net_tcp.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <bit>

#include "testsupport/listener_fixtures.h"

namespace tarnview::collectors {
namespace {

using ::testing::ElementsAre;
using ::testing::FieldsAre;
using ::testing::IsEmpty;

// The fixtures were written by a little-endian kernel.
static_assert(std::endian::native == std::endian::little);

TEST(ProcNetTcp, ListsListeningIpv4SocketsWithTheirInodes) {
  EXPECT_THAT(parseProcNetTcp(testsupport::listenerFixture("proc-net-tcp.txt")),
              ElementsAre(FieldsAre("0.0.0.0", 22, 20131), FieldsAre("127.0.0.1", 631, 20544),
                          FieldsAre("127.0.0.1", 11434, 31337)));
}

TEST(ProcNetTcp, WritesIpv6AddressesAsNetstatDoes) {
  // An IPv4-mapped address keeps its IPv6 form and brackets here.
  EXPECT_THAT(parseProcNetTcp(testsupport::listenerFixture("proc-net-tcp6.txt")),
              ElementsAre(FieldsAre("[::]", 22, 20133), FieldsAre("[::1]", 631, 20545),
                          FieldsAre("[::ffff:127.0.0.1]", 8080, 31400),
                          FieldsAre("[2001:db8::5]", 80, 31500)));
}

TEST(ProcNetTcp, SkipsMalformedLines) {
  // Apart from its one defect each line would be accepted: it has state 0A and, except for the
  // last, ten fields. The short address has seven digits, which is neither 8 nor 32.
  const char* lines[] = {
      "0: 0100007F 00000000:0000 0A 0 0 0 0 0 1",       // no port
      "0: 0100007F:0000 00000000:0000 0A 0 0 0 0 0 1",  // port 0
      "0: 0100007:0016 00000000:0000 0A 0 0 0 0 0 1",   // short address
      "0: 0100007G:0016 00000000:0000 0A 0 0 0 0 0 1",  // not hexadecimal
      "0: 0100007F:0016 00000000:0000 0A 0 0 0 0 0 x",  // inode not a number
      "0: 0100007F:0016 00000000:0000 0A 0 0 0 0 0",    // too few fields
  };
  for (const char* line : lines) EXPECT_THAT(parseProcNetTcp(line), IsEmpty()) << line;
}

}  // namespace
}  // namespace tarnview::collectors
