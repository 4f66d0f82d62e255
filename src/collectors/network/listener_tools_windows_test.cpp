/*
 * Runs listenersFromTools against fake tools installed at the system paths of tasklist and
 * netstat. Each test sets the answers by tool and arguments, then checks the joined list or the
 * error. The cases cover full output, partial failure and the loss of both netstat runs.
 */
#include "collectors/network/listener_tools_windows.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/files/system32.h"
#include "testsupport/fake_tool.h"
#include "testsupport/listener_fixtures.h"

namespace tarnview::collectors {
namespace {

using ::testing::ElementsAre;
using ::testing::FieldsAre;
using testsupport::listenerFixture;

class ListenerToolsWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both tools are installed before each test, so a test body only has to say what they answer.
    tools_.install(platform::system32("tasklist.exe"));
    tools_.install(platform::system32("netstat.exe"));
  }
  testsupport::FakeTools tools_;
};

TEST_F(ListenerToolsWindows, JoinsNetstatSocketsWithTasklistNames) {
  tools_.respond("tasklist", "/FO CSV /NH", listenerFixture("tasklist.csv"));
  tools_.respond("netstat", "-ano -p TCPv6", listenerFixture("netstat-tcpv6.txt"));
  tools_.respond("netstat", "-ano -p TCP", listenerFixture("netstat-tcp.txt"));
  // Sorted by port; where ports are equal, the TCP entry precedes the TCPv6 one, because netstat
  // runs in that order and the sort is stable.
  EXPECT_THAT(listenersFromTools().value(),
              ElementsAre(FieldsAre(135, 1044, "svchost", "0.0.0.0"),
                          FieldsAre(135, 1044, "svchost", "[::]"),
                          FieldsAre(139, 4, "System", "192.168.1.20"),
                          FieldsAre(139, 4, "System", "[fe80::1c2d:3e4f:5a6b:7c8d%12]"),
                          FieldsAre(445, 4, "System", "0.0.0.0"),
                          // An owner that is not a number reads as process 0, the idle process.
                          FieldsAre(8080, 0, "System Idle Process", "127.0.0.1"),
                          FieldsAre(11434, 4321, "ollama", "127.0.0.1"),
                          FieldsAre(11434, 4321, "ollama", "[::1]")));
}

TEST_F(ListenerToolsWindows, AFailedToolLeavesOutOnlyWhatItWouldHaveGiven) {
  // Tasklist and the TCPv6 run still print their fixtures but fail, and that output must go
  // unused: process 1044 ends up without a name, and no IPv6 socket appears.
  tools_.respond("tasklist", "*", listenerFixture("tasklist.csv"), 1);
  tools_.respond("netstat", "-ano -p TCPv6", listenerFixture("netstat-tcpv6.txt"), 1);
  tools_.respond("netstat", "-ano -p TCP",
                 "  TCP    0.0.0.0:135    0.0.0.0:0    LISTENING    1044\r\n");
  EXPECT_THAT(listenersFromTools().value(), ElementsAre(FieldsAre(135, 1044, "", "0.0.0.0")));
}

TEST_F(ListenerToolsWindows, BothNetstatRunsFailingIsAnError) {
  tools_.respond("tasklist", "*", listenerFixture("tasklist.csv"));
  tools_.respond("netstat", "*", "", 1);
  const auto listeners = listenersFromTools();
  ASSERT_FALSE(listeners.has_value());
  // Only the prefix added by listenersFromTools is compared, not the runner's own message after
  // it.
  EXPECT_THAT(listeners.error().text(), ::testing::StartsWith("netstat: "));
}

}  // namespace
}  // namespace tarnview::collectors
