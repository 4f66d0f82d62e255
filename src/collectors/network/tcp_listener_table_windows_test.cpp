/*
 * Checks the conversion of table rows on rows built by hand, and the reading of the real tables
 * against sockets the test opens itself. One test goes a step further and passes the converted
 * sockets to assembleListeners, which joins them with process names.
 */
#include "collectors/network/tcp_listener_table_windows.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "testsupport/loopback_socket.h"

namespace tarnview::collectors {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::FieldsAre;
using ::testing::Optional;

// Fills a row as the system does: the address bytes are copied in the order they are written, and
// the port is turned into network byte order.
MIB_TCPROW_OWNER_PID v4Row(std::array<std::uint8_t, 4> address, std::uint16_t port, DWORD pid) {
  MIB_TCPROW_OWNER_PID row{};
  row.dwState = MIB_TCP_STATE_LISTEN;
  std::memcpy(&row.dwLocalAddr, address.data(), 4);
  row.dwLocalPort = htons(port);
  row.dwOwningPid = pid;
  return row;
}

MIB_TCP6ROW_OWNER_PID v6Row(std::array<std::uint8_t, 16> address, DWORD scope, std::uint16_t port,
                            DWORD pid) {
  MIB_TCP6ROW_OWNER_PID row{};
  row.dwState = MIB_TCP_STATE_LISTEN;
  std::copy(address.begin(), address.end(), row.ucLocalAddr);
  row.dwLocalScopeId = scope;
  row.dwLocalPort = htons(port);
  row.dwOwningPid = pid;
  return row;
}

TEST(TcpListenerTableWindows, RowsAreWrittenAsNetstatWritesThem) {
  // ListeningSocket: owner, local, address, port, pid.
  EXPECT_THAT(listeningSocketOf(v4Row({0, 0, 0, 0}, 135, 1044)),
              Optional(FieldsAre("1044", "0.0.0.0:135", "0.0.0.0", 135, 1044)));
  EXPECT_THAT(listeningSocketOf(v4Row({127, 0, 0, 1}, 11434, 4321)),
              Optional(FieldsAre("4321", "127.0.0.1:11434", "127.0.0.1", 11434, 4321)));
  // The empty braces give sixteen zero bytes, the address [::].
  EXPECT_THAT(listeningSocketOf(v6Row({}, 0, 135, 1044)),
              Optional(FieldsAre("1044", "[::]:135", "[::]", 135, 1044)));
  // The scope 4096 must not show up, since ::1 is not link-local; the link-local address in the
  // next case keeps its zone 12. 65535 is the highest port and has to survive the conversion from
  // network byte order.
  EXPECT_THAT(
      listeningSocketOf(v6Row({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, 4096, 65535, 9)),
      Optional(FieldsAre("9", "[::1]:65535", "[::1]", 65535, 9)));
  EXPECT_THAT(listeningSocketOf(v6Row(
                  {0xfe, 0x80, 0, 0, 0, 0, 0, 0, 0x1c, 0x2d, 0x3e, 0x4f, 0x5a, 0x6b, 0x7c, 0x8d},
                  12, 139, 4)),
              Optional(FieldsAre("4", "[fe80::1c2d:3e4f:5a6b:7c8d%12]:139",
                                 "[fe80::1c2d:3e4f:5a6b:7c8d%12]", 139, 4)));
  EXPECT_EQ(listeningSocketOf(v4Row({0, 0, 0, 0}, 0, 4)), std::nullopt);
}

TEST(TcpListenerTableWindows, TheSameSocketListedTwiceIsOneListener) {
  // The dereference relies on the row having a port other than 0; for port 0 there would be no
  // value.
  const ListeningSocket socket = *listeningSocketOf(v4Row({127, 0, 0, 1}, 8080, 77));
  EXPECT_THAT(assembleListeners({socket, socket}, {{77, "python"}}),
              ElementsAre(FieldsAre(8080, 77, "python", "127.0.0.1")));
}

TEST(TcpListenerTableWindows, TheTablesShowAListeningSocketOfBothFamilies) {
  // Both sockets are opened before the tables are read and stay in scope until the end, so their
  // rows can be found.
  auto v4 = testsupport::LoopbackSocket::listen(false);
  auto v6 = testsupport::LoopbackSocket::listen(true);
  // Stops the test here when a socket could not be opened, before it is dereferenced below.
  ASSERT_TRUE(v4.has_value()) << v4.error().text();
  ASSERT_TRUE(v6.has_value()) << v6.error().text();
  const auto sockets = listeningSocketsFromTables();
  ASSERT_TRUE(sockets.has_value()) << sockets.error().text();
  const auto localOf = [](const ListeningSocket& s) { return s.local; };
  std::vector<std::string> locals;
  std::transform(sockets->begin(), sockets->end(), std::back_inserter(locals), localOf);
  // The machine has listeners of its own, so the lists are searched for the test's ports and not
  // compared as a whole.
  EXPECT_THAT(locals, Contains("127.0.0.1:" + std::to_string(v4->localPort())));
  EXPECT_THAT(locals, Contains("[::1]:" + std::to_string(v6->localPort())));
}

}  // namespace
}  // namespace tarnview::collectors
