/*
 * Feeds captured listings and single lines to parseNetstatListening and compares the sockets field
 * by field: owner text, local end as printed, address, port and process id. Fixtures cover the
 * IPv4 and IPv6 listings in several languages; the literal lines cover rejected input and the
 * length limit.
 */
#include "collectors/network/netstat_output.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "testsupport/listener_fixtures.h"

namespace tarnview::collectors {
namespace {

using ::testing::ElementsAre;
using ::testing::FieldsAre;
using ::testing::IsEmpty;

// The same socket listed twice comes back twice, because the parser keeps the order and does not
// merge. An owner of "-" is kept as text and gives the process id 0.
TEST(NetstatOutput, ListsListeningTcpSocketsInOrder) {
  EXPECT_THAT(parseNetstatListening(testsupport::listenerFixture("netstat-tcp.txt")),
              ElementsAre(FieldsAre("1044", "0.0.0.0:135", "0.0.0.0", 135, 1044),
                          FieldsAre("4", "0.0.0.0:445", "0.0.0.0", 445, 4),
                          FieldsAre("4321", "127.0.0.1:11434", "127.0.0.1", 11434, 4321),
                          FieldsAre("4321", "127.0.0.1:11434", "127.0.0.1", 11434, 4321),
                          FieldsAre("4", "192.168.1.20:139", "192.168.1.20", 139, 4),
                          FieldsAre("-", "127.0.0.1:8080", "127.0.0.1", 8080, 0)));
  // The brackets and the zone (%12) remain part of the address; the port is what follows the last
  // colon.
  EXPECT_THAT(parseNetstatListening(testsupport::listenerFixture("netstat-tcpv6.txt")),
              ElementsAre(FieldsAre("1044", "[::]:135", "[::]", 135, 1044),
                          FieldsAre("4321", "[::1]:11434", "[::1]", 11434, 4321),
                          FieldsAre("4", "[fe80::1c2d:3e4f:5a6b:7c8d%12]:139",
                                    "[fe80::1c2d:3e4f:5a6b:7c8d%12]", 139, 4)));
}

// Translated Windows prints the state in its own language, and the tool's console code page
// (850 for German, 932 for Japanese) reaches the parser undecoded.
TEST(NetstatOutput, ListsListeningSocketsWhateverTheLanguage) {
  EXPECT_THAT(parseNetstatListening(testsupport::listenerFixture("netstat-tcp-de.txt")),
              ElementsAre(FieldsAre("1044", "0.0.0.0:135", "0.0.0.0", 135, 1044),
                          FieldsAre("4", "0.0.0.0:445", "0.0.0.0", 445, 4),
                          FieldsAre("4321", "127.0.0.1:11434", "127.0.0.1", 11434, 4321)));
  EXPECT_THAT(parseNetstatListening(testsupport::listenerFixture("netstat-tcpv6-de.txt")),
              ElementsAre(FieldsAre("1044", "[::]:135", "[::]", 135, 1044),
                          FieldsAre("4321", "[::1]:11434", "[::1]", 11434, 4321)));
  EXPECT_THAT(parseNetstatListening(testsupport::listenerFixture("netstat-tcp-ja.txt")),
              ElementsAre(FieldsAre("1044", "0.0.0.0:135", "0.0.0.0", 135, 1044),
                          FieldsAre("4321", "127.0.0.1:11434", "127.0.0.1", 11434, 4321)));
  // This line has no line feed at its end and must still be read.
  EXPECT_THAT(parseNetstatListening(
                  "  TCP    0.0.0.0:8080           0.0.0.0:0              ESCUCHANDO      77"),
              ElementsAre(FieldsAre("77", "0.0.0.0:8080", "0.0.0.0", 8080, 77)));
}

TEST(NetstatOutput, SkipsLinesThatAreNotListeningSocketsWithAPort) {
  // Each line breaks one rule. The protocol is compared with its case, so "tcp" fails; 80810 is
  // above the highest port, 65535; the line without a process id has four fields instead of five.
  // The heading splits into seven fields, so it passes the count and is dropped because its first
  // field is not "TCP".
  const char* lines[] = {
      "  TCP    0.0.0.0:135            10.0.0.7:50412         ESTABLISHED     1044",
      "  UDP    0.0.0.0:135            0.0.0.0:0              LISTENING       1044",
      "  tcp    0.0.0.0:135            0.0.0.0:0              LISTENING       1044",
      "  TCP    127.0.0.1:0            0.0.0.0:0              LISTENING       1044",
      "  TCP    localhost              0.0.0.0:0              LISTENING       1044",
      "  TCP    127.0.0.1:http         0.0.0.0:0              LISTENING       1044",
      "  TCP    127.0.0.1:-1           0.0.0.0:0              LISTENING       1044",
      "  TCP    0.0.0.0:80810          0.0.0.0:0              LISTENING       1044",
      "  TCP    0.0.0.0:135            0.0.0.0:0              LISTENING",
      "  Proto  Local Address          Foreign Address        State           PID",
  };
  // Each line is parsed alone, so one that is wrongly accepted cannot hide behind another, and the
  // failure message shows it.
  for (const char* line : lines) EXPECT_THAT(parseNetstatListening(line), IsEmpty()) << line;
}

TEST(NetstatOutput, ALineLongerThan64KiBEndsTheReading) {
  const std::string listening = "TCP 0.0.0.0:22 0.0.0.0:0 LISTENING 7\n";
  // The middle line has 65537 characters once its carriage return is taken off, one more than
  // allowed. The last line is a valid listener, so a count of 1 shows that reading stopped; merely
  // skipping the long line would give 2.
  const std::string output = listening + std::string(64 * 1024 + 1, 'x') + "\r\n" + listening;
  EXPECT_EQ(parseNetstatListening(output).size(), 1u);
}

}  // namespace
}  // namespace tarnview::collectors
