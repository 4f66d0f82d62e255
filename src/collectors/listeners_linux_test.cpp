/*
 * Opens a real listening socket in the test process and expects the collector to report it with
 * its port, process id, process name and address. Other listeners on the machine may appear too,
 * so the test looks for its own entry and checks the order of the rest.
 */
#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

#include "collectors/listener_fixtures.h"
#include "collectors/listeners.h"

namespace tarnview::collectors {
namespace {

class ListeningSocketFd {
 public:
  ListeningSocketFd() : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {}
  ~ListeningSocketFd() {
    if (fd_ >= 0) ::close(fd_);
  }

  // Listens on 127.0.0.1 at a port of the system's choice; 0 when that fails.
  int listenOnLoopback() {
    // Zeroed, the port is 0, which lets bind pick a free one; getsockname then writes the chosen
    // port back into address.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd_, 1) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      return 0;
    }
    return ntohs(address.sin_port);
  }

 private:
  int fd_;
};

TEST(CollectListenersLinux, FindsOurOwnListeningSocket) {
  // Must outlive the CollectListeners call, as its destructor closes the port.
  ListeningSocketFd socket;
  const int port = socket.listenOnLoopback();
  ASSERT_NE(port, 0);

  const std::vector<Listener> listeners = CollectListeners();
  // The name is the test program's own, so renaming that breaks this line.
  EXPECT_THAT(listeners, ::testing::Contains(::testing::FieldsAre(port, ::getpid(),
                                                                  "tarnview_tests", "127.0.0.1")));
  EXPECT_TRUE(std::is_sorted(listeners.begin(), listeners.end(),
                             [](const Listener& a, const Listener& b) { return a.Port < b.Port; }));
}

}  // namespace
}  // namespace tarnview::collectors
